// For the back ends only: the state read_raw_key (platform.h) keeps between
// calls. Program code never includes this file.
#pragma once

// Forgets an extended key's 00h whose scan code has not been read yet, for a
// back end that binds the program to a new machine.
void forget_pending_scan_code();

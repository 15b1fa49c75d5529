#pragma once

// The 160x100 16-colour picture, until ESC; the display is left in the mode
// found at the start.
void test_160x100_mode();

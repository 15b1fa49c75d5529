#pragma once

void test_160x100_mode();

#pragma once

extern const char help_text_usage[];
extern const char help_text_bits[];

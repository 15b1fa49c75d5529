// Code page 437 as the PC shows it: the Unicode character of each code,
// 01h-1Fh and 7Fh as the graphic symbols the character generator draws.
#pragma once

char32_t cp437_to_unicode(int code);

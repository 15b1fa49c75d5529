// The paged text viewer and the help pages.
#pragma once

void show_text_pages(const char *text, const char *title);
void wait_for_space(const char *next_title);
void show_help();

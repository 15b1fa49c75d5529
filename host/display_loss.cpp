#include "host/display_loss.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include "host/run_outputs.h"

namespace frontend {
namespace {

char g_line[200];

struct XDisplay;
typedef int (*IoErrorHandler)(XDisplay *);
typedef IoErrorHandler (*SetIoErrorHandler)(IoErrorHandler);

// Called by the X library when the connection is lost; it must not return.
extern "C" int display_gone(XDisplay *) {
    remove_temp_files();
    ssize_t ignored = write(STDERR_FILENO, g_line, std::strlen(g_line));
    (void)ignored;
    _exit(kStatusDisplayLost);
}

} // namespace

void end_run_when_display_goes(const char *program) {
    // The X library as the window library loaded it: only when it is there.
    void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11)
        return;
    std::snprintf(g_line, sizeof g_line,
                  "%s: the display went away (its connection was lost); no output written\n",
                  program);
    auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
    if (set)
        set(display_gone);
    dlclose(x11);
}

} // namespace frontend

// The program's module state (the UI screen choice, drawing colours and
// cursor, the menu's selection, the plane-mode probe) lives for the whole test
// process; every in-process test starts from the values of a fresh program run.
#pragma once

namespace testing_support {

void reset_program_state();

} // namespace testing_support

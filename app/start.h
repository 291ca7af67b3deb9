#pragma once

namespace app {

/// The whole program, from its arguments to its exit status: help, the version and a misuse are
/// told, or the window runs until it closes. Qt takes its own options out of argc and argv.
[[nodiscard]] int run(int &argc, char **argv);

} // namespace app

// The text of default_machine.json, compiled in by the build (see
// embed_text.cmake) so the program runs with no machine file at hand.
#ifndef PLATFORM_SIM_DEFAULT_MACHINE_TEXT_H_
#define PLATFORM_SIM_DEFAULT_MACHINE_TEXT_H_

#include <cstddef>

namespace sim {

extern const char kDefaultMachineJson[];
extern const size_t kDefaultMachineJsonSize;

}  // namespace sim

#endif  // PLATFORM_SIM_DEFAULT_MACHINE_TEXT_H_

// The display library's one record of program-wide variables.
#include "display/display_data.h"

namespace display {

constinit DisplayData state;

}  // namespace display

// The host side of the attached machine.
#include "platform/host/run/machine_host.h"

MachineHost* machine_host = nullptr;

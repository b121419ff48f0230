// The current machine: attached by the process entry for a run, or by a
// test for an in-memory machine.
#include "platform/host/machine.h"

Machine* machine = nullptr;

// Keys put into a machine as a person at its keyboard would: to the
// program that waits for a key, else into the BIOS buffer once no run
// holds the machine. `pcsim type` and the monitors all type through here.
#ifndef PLATFORM_HOST_RUN_KEY_DELIVERY_H_
#define PLATFORM_HOST_RUN_KEY_DELIVERY_H_

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_host.h"

// Puts the key words `keys` (scan code high, character low) into the
// machine of `host->directory`, all or none: handed to the program that waits
// for a key there, or, while another run holds the machine and takes no keys
// (it does not wait, or is stopped in a look at its inbox), as soon as it
// takes them or ends; with the machine free, into the BIOS
// buffer of `m` (locked, loaded, attached with `host` and saved). False with a
// one-line `error` when they cannot be put in (the buffer is full, or the
// key inbox of a waiting program cannot be written).
// `m` must keep its video hardware in `video_hardware`. `on_long_wait`,
// when given, is called once when the keys have waited a second for a run
// that holds the machine.
bool deliver_keys(Machine* m, MachineHost* host,
                  const std::vector<uint16_t>& keys, std::string* error,
                  const std::function<void()>& on_long_wait = {});

#endif  // PLATFORM_HOST_RUN_KEY_DELIVERY_H_

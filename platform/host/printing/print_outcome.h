// What a printer's host end made of bytes handed to it, on every printer
// path (a route, a print job, a timed write): taken, timed out (the other
// end took no byte for the printer time-out) or failed (it refused them).
#ifndef PLATFORM_HOST_PRINTING_PRINT_OUTCOME_H_
#define PLATFORM_HOST_PRINTING_PRINT_OUTCOME_H_

enum class PrintOutcome { kTaken, kTimedOut, kFailed };

#endif  // PLATFORM_HOST_PRINTING_PRINT_OUTCOME_H_

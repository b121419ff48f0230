// Whether a stream is a PCL print at all, judged from its first bytes as a
// PCL printer reads them, so that a picture, a PostScript or PCL XL job or
// random bytes are refused before a page of them is made.
#ifndef TOOLS_PCL_PCL_LANGUAGE_H_
#define TOOLS_PCL_PCL_LANGUAGE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

// How much of a stream's beginning the judgement reads.
constexpr size_t kPclJudgedBytes = 65536;

// Why the `size` first bytes of a stream (at most kPclJudgedBytes of it)
// are no PCL print, in words that follow the stream's name ("is PostScript
// ..."), or "" when they may be one: a job in another language (a PJL
// ENTER LANGUAGE other than PCL, a PostScript or PCL XL signature), or
// more than one byte in kPclGarbageShare of the bytes outside any command
// (and kPclLeastGarbage at least) being control codes a printer prints as
// garbage (docs/pcl-page.md).
std::string pcl_refusal(const uint8_t* head, size_t size);

// One byte in this many outside the commands may be garbage: text and
// PCL jobs have next to none, pictures and random bytes about one in ten.
constexpr size_t kPclGarbageShare = 32;
// A few stray ones (a driver's padding) say nothing.
constexpr size_t kPclLeastGarbage = 16;

#endif  // TOOLS_PCL_PCL_LANGUAGE_H_

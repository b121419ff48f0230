// `pcsim preview SOURCE OUT`: renders what a PCL printer would put on
// paper from a file of printer bytes, or from what a printer of the
// machine has captured, as PNG or PBM files (one a page) or one PDF. The
// source is read as a stream; only the pages in hand are held in memory.
#include "tools/pcsim/commands/preview_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/printing/print_route.h"
#include "platform/host/storage/machine_directory.h"
#include "platform/host/storage/machine_lock.h"
#include "platform/host/storage/machine_storage.h"
#include "tools/pcsim/formats/host_file.h"
#include "tools/pcsim/formats/pbm_file.h"
#include "tools/pcl/pcl_raster.h"
#include "tools/pcsim/formats/pdf_file.h"
#include "tools/pcsim/formats/png_file.h"

namespace pcsim {
namespace {

enum class Format { kPng, kPbm, kPdf };

bool ends_with(const std::string& name, const char* suffix) {
  std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  for (char& ch : tail) ch = static_cast<char>(ch | 0x20);
  return tail == suffix;
}

// What the output's name says; PNG unless it ends in .pbm or .pdf.
Format format_of(const std::string& out) {
  if (ends_with(out, ".pbm")) return Format::kPbm;
  if (ends_with(out, ".pdf")) return Format::kPdf;
  return Format::kPng;
}

// OUT.png for page 1, OUT-N.png for page N (the same for .pbm).
std::string page_file_name(const std::string& out, int page) {
  if (page == 1) return out;
  std::string suffix = "-" + std::to_string(page);
  if (ends_with(out, ".png") || ends_with(out, ".pbm"))
    return out.substr(0, out.size() - 4) + suffix + out.substr(out.size() - 4);
  return out + suffix;
}

// 0..2 when `source` names a printer (lpt1..lpt3, any case), else -1.
int printer_named(const std::string& source) {
  if (source.size() != 4) return -1;
  std::string prefix;
  for (int i = 0; i < 3; ++i)
    prefix += static_cast<char>(source[i] | 0x20);
  if (prefix != "lpt" || source[3] < '1' || source[3] > '3') return -1;
  return source[3] - '1';
}

// Opens the capture of printer `printer` as `in`, and answers in `size`
// how much of it there is now: the machine is locked only while the file
// is opened and measured, and what runs add later is not read, so that no
// half of a print is. False with a message when its route captures nothing.
bool open_capture(int printer, const std::string& source, HostFile* in,
                  size_t* size, std::string* error) {
  Machine m;
  if (!machine_directory_path(&m.directory, error)) return false;
  if (!machine_lock(m.directory, error)) return false;
  bool first_use = false;
  bool opened = false;
  if (machine_load(&m, false, &first_use, error)) {
    std::string route = printer_route(m, printer);
    struct stat info;
    bool exists = stat(route.c_str(), &info) == 0;
    if (!route.empty() && route[0] == '|') {
      *error = source + " is routed to the command \"" + route.substr(1) +
               "\", so nothing of it is captured";
    } else if (route_is_device(route) ||
               (exists && !S_ISREG(info.st_mode))) {
      *error = source + " is routed to the device " + route +
               ", so nothing of it is captured";
    } else if (!exists) {
      *error = source + " has captured nothing yet (" + route +
               " does not exist)";
    } else if (in->open_read(route, error)) {
      opened = fstat(fileno(in->stream()), &info) == 0;
      if (!opened) *error = "cannot read " + route;
      *size = static_cast<size_t>(info.st_size);
    }
  }
  machine_unlock();
  return opened;
}

// Where the pages go: a file per page, one PDF, or standard output, which
// takes a single page (or one PDF of them all).
class PageOutput {
 public:
  explicit PageOutput(const std::string& out)
      : out_(out), format_(format_of(out)), to_stdout_(out == "-") {}

  // Takes the next page; false with error() when it cannot.
  bool take(const PclPage& page) {
    ++pages_;
    if (format_ == Format::kPdf) return add_to_pdf(page);
    if (to_stdout_) {
      if (held_) {
        error_ = "more than one page cannot go to standard output; name an "
                 "output file to get each page";
        return false;
      }
      held_ = page;
      return true;
    }
    std::string name = page_file_name(out_, pages_);
    HostFile file;
    if (!file.open_write(name, &error_) || !write_page(file, page) ||
        !file.close(&error_))
      return false;
    printf("%s\n", name.c_str());
    return true;
  }

  // Writes what is held back until the end: the page for standard output,
  // the end of the PDF.
  bool finish() {
    if (held_) {
      HostFile file;
      if (!file.open_write(out_, &error_) || !write_page(file, *held_) ||
          !file.close(&error_))
        return false;
    }
    if (pdf_) {
      pdf_->finish();
      pdf_.reset();
      if (!pdf_file_.close(&error_)) return false;
      if (!to_stdout_) printf("%s\n", out_.c_str());
    }
    return true;
  }

  int pages() const { return pages_; }
  const std::string& error() const { return error_; }

 private:
  bool write_page(HostFile& file, const PclPage& page) {
    if (format_ == Format::kPbm) {
      write_pbm(file, page.width, page.height, page.rows);
      return true;
    }
    return write_png_bilevel(file, page.width, page.height, page.rows,
                             &error_);
  }

  bool add_to_pdf(const PclPage& page) {
    if (!pdf_) {
      if (!pdf_file_.open_write(out_, &error_)) return false;
      pdf_.emplace(pdf_file_);
    }
    return pdf_->add_page(page.width, page.height, page.resolution,
                          page.rows, &error_);
  }

  std::string out_;
  Format format_;
  bool to_stdout_;
  int pages_ = 0;
  std::optional<PclPage> held_;
  HostFile pdf_file_;
  std::optional<PdfWriter> pdf_;
  std::string error_;
};

}  // namespace

int run_preview(const Command& c, const Args& a) {
  if (a.size() != 2) return usage_error(c, "a source and an output expected");
  const std::string& source = a[0];
  std::string error;
  HostFile in;
  size_t left = SIZE_MAX;
  int printer = printer_named(source);
  if (printer >= 0 ? !open_capture(printer, source, &in, &left, &error)
                   : !in.open_read(source, &error))
    return failure(c, error);
  // A print is read to its end, and a device (a terminal, /dev/zero) may
  // have none.
  struct stat info;
  if (fstat(fileno(in.stream()), &info) == 0 && S_ISCHR(info.st_mode))
    return failure(c, in.name() + " is a device, not a print file; save the "
                                  "print to a file and preview that");

  PageOutput output(a[1]);
  PclSource bytes = [&](uint8_t* buffer, size_t room) {
    size_t got = in.read(buffer, std::min(room, left));
    left -= got;
    return got;
  };
  PclResult result = render_pcl(
      bytes, [&](const PclPage& page) { return output.take(page); });
  bool finished = !result.stopped && output.finish();
  std::string read_error;
  if (!in.close(&read_error)) return failure(c, read_error);
  if (!result.error.empty()) return failure(c, source + ": " + result.error);
  if (!finished) return failure(c, output.error());
  if (output.pages() == 0)
    return failure(c, source + " holds no page: no raster rows and no form feed");
  return kSuccess;
}

}  // namespace pcsim

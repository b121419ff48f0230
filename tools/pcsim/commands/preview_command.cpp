// `pcsim preview SOURCE OUT`: renders what a PCL printer would put on
// paper from a file of printer bytes, or from what a printer of the
// machine has captured, as PNG or PBM files (one a page) or one PDF. The
// source is read as a stream; only the pages in hand are held in memory.
#include "tools/pcsim/commands/preview_command.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/printing/print_route.h"
#include "platform/host/storage/machine_directory.h"
#include "platform/host/storage/machine_lock.h"
#include "platform/host/storage/machine_storage.h"
#include "platform/host/storage/parse_integer.h"
#include "platform/host/storage/settings_file.h"
#include "platform/host/storage/settings_table.h"
#include "tools/pcl/pcl_language.h"
#include "tools/pcl/pcl_raster.h"
#include "tools/pcsim/formats/host_file.h"
#include "tools/pcsim/formats/pbm_file.h"
#include "tools/pcsim/formats/pdf_file.h"
#include "tools/pcsim/formats/png_file.h"

namespace pcsim {
namespace {

// The most pages a preview writes unless --pages says more, so that a
// stream of form feeds cannot fill a disk; and the most --pages takes.
constexpr int kPageBound = 1000;
constexpr int kMostPageBound = 1000000;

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
  for (int i = 0; i < 3; ++i) prefix += static_cast<char>(source[i] | 0x20);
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
  MachineFiles files;
  if (!machine_directory_path(&files.directory, error)) return false;
  if (!machine_lock(files.directory, error)) return false;
  bool first_use = false;
  bool opened = false;
  if (machine_load(&m, &files, false, &first_use, error)) {
    std::string route = printer_route(m, files, printer);
    struct stat info;
    bool exists = stat(route.c_str(), &info) == 0;
    if (route_is_command(route)) {
      *error = source + " is routed to the command \"" + route.substr(1) +
               "\", so nothing of it is captured";
    } else if (route_is_device(route) || (exists && !S_ISREG(info.st_mode))) {
      *error = source + " is routed to the device " + route +
               ", so nothing of it is captured";
    } else if (!exists) {
      *error =
          source + " has captured nothing yet (" + route + " does not exist)";
    } else if (in->open_read(route, error)) {
      opened = fstat(fileno(in->stream()), &info) == 0;
      if (!opened) *error = "cannot read " + route;
      *size = static_cast<size_t>(info.st_size);
    }
  }
  machine_unlock();
  return opened;
}

// The page laid on its sheet, as the printer prints it: the sheet's size,
// the page at its place, only what falls in the printable area and on the
// logical page.
PclPage on_sheet(const PclPage& page) {
  PclPage sheet = page;
  sheet.width = page.sheet_width;
  sheet.height = page.sheet_height;
  size_t from_stride = (page.width + 7) / 8, stride = (sheet.width + 7) / 8;
  sheet.rows.assign(stride * sheet.height, 0);
  const PclBox box = page.printed();
  for (int y = 0; y < page.height; ++y) {
    int to_y = page.top + y;
    if (to_y < box.top || to_y >= box.bottom) continue;
    const uint8_t* from = &page.rows[y * from_stride];
    uint8_t* to = &sheet.rows[to_y * stride];
    for (int x = 0; x < page.width; ++x) {
      int to_x = page.left + x;
      if (to_x < box.left || to_x >= box.right) continue;
      if (from[x / 8] & (0x80 >> (x % 8)))
        to[to_x / 8] |= uint8_t(0x80 >> (to_x % 8));
    }
  }
  return sheet;
}

// The paper setting of the machine, when there is one.
std::string machine_paper() {
  std::string directory, error;
  HostFile file;
  if (!machine_directory_path(&directory, &error) ||
      !file.open_read(directory + "/settings", &error))
    return "letter";
  static char buffer[65537];  // a settings file's limit and a byte
  size_t got = file.read(reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
  file.close(&error);
  Settings settings;
  if (!parse_settings(std::string(buffer, got), &settings, &error))
    return "letter";
  return setting_shown(*find_setting_key("paper")->row, settings);
}

// The bytes free on the file system that holds `path`, for a writer
// without privileges; false when it cannot be told.
bool bytes_free(const std::string& path, uint64_t* free) {
  std::string directory = std::filesystem::path(path).parent_path().string();
  struct statvfs info;
  if (statvfs(directory.empty() ? "." : directory.c_str(), &info) != 0)
    return false;
  *free = uint64_t(info.f_bavail) * info.f_frsize;
  return true;
}

// Whether writing `path` takes room on a file system: a regular file or
// none yet does, a device or a FIFO does not.
bool takes_room(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

// Where the pages go: a file per page, one PDF, or standard output, which
// takes a single page. Each file is whole or not there (HostFile writes it
// beside its name and renames it over it), so that a failure leaves the
// file before it whole and no part of a page; no more than `most_pages`
// pages are taken, and none that the file system has no room for.
class PageOutput {
 public:
  PageOutput(const std::string& out, bool crop, int most_pages)
      : out_(out),
        format_(format_of(out)),
        to_stdout_(out == "-"),
        crop_(crop),
        most_pages_(most_pages) {}

  // Takes the next page; false with error() when it cannot.
  bool take(const PclPage& printed) {
    if (pages_ == most_pages_) {
      return bounded("stopped after " + std::to_string(pages_) +
                     " pages, the most a preview writes unless --pages "
                     "says more");
    }
    const PclPage page = crop_ ? printed : on_sheet(printed);
    if (format_ == Format::kPdf) return add_to_pdf(page);
    ++pages_;
    if (to_stdout_) {
      if (held_) {
        error_ =
            "more than one page cannot go to standard output; name an "
            "output file to get each page";
        return false;
      }
      held_ = page;
      return true;
    }
    // Made in memory first, so that its size is known before it is written.
    std::string name = page_file_name(out_, pages_);
    std::string bytes;
    HostFile memory, file;
    if (!memory.open_memory(name, &bytes, &error_) ||
        !write_page(memory, page) || !memory.close(&error_) ||
        !room_for(name, bytes.size()) || !file.open_write(name, &error_) ||
        !file.write(bytes) || !file.close(&error_))
      return false;
    printf("%s\n", name.c_str());
    return true;
  }

  // Writes what is held back until the end: the page for standard output,
  // the end of the PDF, which then takes OUT's place. After a bound the
  // pages taken are still written; after a failure the PDF goes.
  bool finish() {
    const bool whole = error_.empty() || at_bound_;
    if (held_ && whole) {
      HostFile file;
      if (!file.open_write(out_, &error_) || !write_page(file, *held_) ||
          !file.close(&error_))
        return false;
    }
    if (pdf_) {
      pdf_->finish();
      pdf_.reset();
      // Unclosed, the new file goes with pdf_file_, the old one stays.
      if (!whole) return false;
      if (!pdf_file_.close(&error_)) return false;
      printf("%s\n", out_.c_str());
    }
    return whole;
  }

  // The run stopped at a bound (pages or room): what was taken is whole.
  bool at_bound() const { return at_bound_; }
  int pages() const { return pages_; }
  const std::string& error() const { return error_; }

 private:
  bool bounded(const std::string& why) {
    error_ = why;
    at_bound_ = true;
    return false;
  }

  // Whether `size` more bytes of `name` fit in what is free; false with
  // the message when they do not.
  bool room_for(const std::string& name, uint64_t size) {
    uint64_t free = 0;
    if (!takes_room(name) || !bytes_free(name, &free) || size <= free)
      return true;
    int before = pages_ - 1;
    return bounded("stopped: " + name + " needs " + std::to_string(size) +
                   " bytes and its file system has " + std::to_string(free) +
                   " free; the " + std::to_string(before) +
                   (before == 1 ? " page" : " pages") + " before it " +
                   (before == 1 ? "is" : "are") + " written");
  }

  bool write_page(HostFile& file, const PclPage& page) {
    if (format_ == Format::kPbm) {
      write_pbm(file, page.width, page.height, page.rows);
      return true;
    }
    return write_png_bilevel(file, page.width, page.height, page.rows, &error_);
  }

  // A PDF page takes no more than its dots' bytes compressed, and the
  // document's end a few kilobytes.
  bool add_to_pdf(const PclPage& page) {
    if (!pdf_) {
      if (!pdf_file_.open_write(out_, &error_)) return false;
      pdf_.emplace(pdf_file_);
    }
    ++pages_;
    constexpr uint64_t kPdfReserve = 65536;
    if (!room_for(out_, page.rows.size() + kPdfReserve)) {
      --pages_;
      return false;
    }
    return pdf_->add_page(page.width, page.height, page.resolution, page.rows,
                          &error_, crop_ ? 0 : page.sheet_width_pt,
                          crop_ ? 0 : page.sheet_height_pt);
  }

  std::string out_;
  Format format_;
  bool to_stdout_;
  bool crop_;
  int most_pages_;
  int pages_ = 0;
  bool at_bound_ = false;
  std::optional<PclPage> held_;
  HostFile pdf_file_;
  std::optional<PdfWriter> pdf_;
  std::string error_;
};

// The options before SOURCE and OUT; false with a usage message.
struct PreviewOptions {
  bool crop = false;
  int most_pages = kPageBound;
};

bool parse_options(Args* a, PreviewOptions* options, std::string* why) {
  while (!a->empty() && a->front().rfind("--", 0) == 0) {
    if (a->front() == "--crop") {
      options->crop = true;
      a->erase(a->begin());
    } else if (a->front() == "--pages") {
      if (a->size() < 2 ||
          !parse_integer((*a)[1], 7, 1, kMostPageBound, &options->most_pages)) {
        *why = "--pages takes a number of pages from 1 to " +
               std::to_string(kMostPageBound);
        return false;
      }
      a->erase(a->begin(), a->begin() + 2);
    } else {
      *why = "no option " + a->front();
      return false;
    }
  }
  return true;
}

}  // namespace

int run_preview(const Command& c, const Args& given) {
  Args a = given;
  PreviewOptions options;
  std::string why;
  if (!parse_options(&a, &options, &why)) return usage_error(c, why);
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
    return failure(c, in.name() +
                          " is a device, not a print file; save the "
                          "print to a file and preview that");

  // Its beginning decides whether it is a print at all, before any page.
  std::vector<uint8_t> head(kPclJudgedBytes);
  size_t head_size = 0;
  for (size_t got = 1; got > 0 && head_size < head.size();) {
    got = in.read(head.data() + head_size,
                  std::min(head.size() - head_size, left));
    head_size += got;
    left -= got;
  }
  std::string refusal = pcl_refusal(head.data(), head_size);
  if (!refusal.empty()) {
    in.close(&error);
    return failure(c, source + " " + refusal);
  }

  PageOutput output(a[1], options.crop, options.most_pages);
  size_t head_at = 0;
  PclSource bytes = [&](uint8_t* buffer, size_t room) {
    if (head_at < head_size) {
      size_t n = std::min(room, head_size - head_at);
      std::copy(head.begin() + head_at, head.begin() + head_at + n, buffer);
      head_at += n;
      return n;
    }
    size_t got = in.read(buffer, std::min(room, left));
    left -= got;
    return got;
  };
  PclResult result = render_pcl(
      bytes, [&](const PclPage& page) { return output.take(page); },
      machine_paper());
  bool finished = output.finish();
  std::string read_error;
  if (!in.close(&read_error)) return failure(c, read_error);
  if (!result.error.empty()) return failure(c, source + ": " + result.error);
  if (!finished || result.stopped) return failure(c, output.error());
  if (output.pages() == 0)
    return failure(c,
                   source + " holds no page: no raster rows and no form feed");
  return kSuccess;
}

}  // namespace pcsim

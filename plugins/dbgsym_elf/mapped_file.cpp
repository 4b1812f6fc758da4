#include "plugins/dbgsym_elf/mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "shared/base/error.h"

namespace surpio::dbgsym {
namespace {

// The guarded mappings, read by the signal handler, which may take no lock:
// lock-free atomics only. A free slot has Begin 0.
struct TSlot {
  std::atomic<std::uintptr_t> Begin{0};
  std::atomic<std::uintptr_t> End{0};  // page-aligned
  std::atomic<bool> Faulted{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr std::size_t kSlots = 32;
TSlot gSlots[kSlots];
std::atomic<std::uintptr_t> gPageSize{4096};

// Guards claiming and freeing slots, and installing and restoring the handler.
std::mutex gMutex;
std::size_t gGuards = 0;
// The handler before ours; written under gMutex before ours is installed.
struct sigaction gPrevious {};

void DefaultAction() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

void OnSigbus(int signal, siginfo_t* info, void* context) {
  // Only a fault of the memory system has an address (a SIGBUS that another
  // process or thread sent has a code of 0 or below).
  if (info != nullptr && info->si_code > 0) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (TSlot& slot : gSlots) {
      const std::uintptr_t begin = slot.Begin.load(std::memory_order_acquire);
      const std::uintptr_t end = slot.End.load(std::memory_order_acquire);
      if (begin == 0 || address < begin || address >= end) continue;
      // Zero pages in place of the rest of the mapping: the read goes on and
      // its owner learns of it afterwards. (mmap is a plain system call here.)
      const std::uintptr_t page = address & ~(gPageSize.load(std::memory_order_relaxed) - 1);
      void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      if (zeros == MAP_FAILED) break;  // the fault repeats, with the default action
      slot.Faulted.store(true, std::memory_order_release);
      return;
    }
  }
  if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction != nullptr) {
    gPrevious.sa_sigaction(signal, info, context);
  } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
  } else {
    // A fault cannot be ignored: returning repeats it, now ending the process.
    DefaultAction();
  }
}

}  // namespace

TMappedFile::TMappedFile(const std::filesystem::path& path, std::uintmax_t maxSize) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw shared::IoError(path.string(), "cannot open the file");
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    ::close(fd);
    throw shared::IoError(path.string(), "cannot read the file");
  }
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  if (size > maxSize) {
    ::close(fd);
    throw shared::FormatError("file larger than " + std::to_string(maxSize >> 20) + " MiB");
  }
  if (size > 0) {
    void* address = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);  // the mapping keeps the file
    if (address == MAP_FAILED) throw shared::IoError(path.string(), "cannot map the file");
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    FAddress = address;
    FSize = static_cast<std::size_t>(size);
    FMappedSize = (FSize + page - 1) / page * page;
  } else {
    ::close(fd);
  }
}

TMappedFile::~TMappedFile() {
  if (FAddress != nullptr) munmap(FAddress, FMappedSize);
}

TMappingGuard::TMappingGuard(const TMappedFile& file) {
  const std::lock_guard lock(gMutex);
  FSlot = kSlots;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (gSlots[i].Begin.load(std::memory_order_relaxed) == 0) {
      FSlot = i;
      break;
    }
  }
  if (FSlot == kSlots) throw shared::Error("too many files loading at once");
  if (gGuards == 0) {
    gPageSize.store(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)), std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_sigaction = &OnSigbus;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, &gPrevious) != 0)
      throw shared::Error("cannot install the handler of SIGBUS");
  }
  ++gGuards;
  TSlot& slot = gSlots[FSlot];
  slot.Faulted.store(false, std::memory_order_relaxed);
  const auto begin = reinterpret_cast<std::uintptr_t>(file.Bytes().data());
  // An empty file has no pages; its slot stays claimed but matches nothing.
  slot.End.store(begin + file.MappedSize(), std::memory_order_release);
  slot.Begin.store(begin == 0 ? 1 : begin, std::memory_order_release);
}

TMappingGuard::~TMappingGuard() {
  const std::lock_guard lock(gMutex);
  TSlot& slot = gSlots[FSlot];
  slot.Begin.store(0, std::memory_order_release);
  slot.End.store(0, std::memory_order_release);
  if (--gGuards == 0) {
    // Put the previous handler back unless someone replaced ours meanwhile.
    struct sigaction current {};
    if (sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
        current.sa_sigaction == &OnSigbus) {
      sigaction(SIGBUS, &gPrevious, nullptr);
    }
  }
}

bool TMappingGuard::Faulted() const noexcept {
  return gSlots[FSlot].Faulted.load(std::memory_order_acquire);
}

}  // namespace surpio::dbgsym

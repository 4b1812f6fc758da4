/* A small host of the runtime library, in C: it loads libqv_runtime.so the
 * way the desktop program does (lazy dlopen, GetLibGUID compared with the
 * interface tag, every export bound by name in manifest order) and drives a
 * whole session against the simulated device: group and project, the four
 * plug-ins, the profile, connect with log-in, items resolved from the
 * device's debug information, reads, writes, a firmware download, and every
 * event the runtime raises.
 *
 * Usage: surpio_qv_host <path of libqv_runtime.so>
 * The plug-ins and surpio_devsim lie beside the library. Exit status 0 when
 * every step held; each failed check is printed. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "shared/base/app_segments.h"
#include "shared/qv_api/qv_exports.h"

/* Formats into a fixed buffer; a text that does not fit ends the host
   rather than running it on a cut path. */
__attribute__((format(printf, 3, 4))) static void FormatInto(char* out, size_t size,
                                                             const char* format, ...) {
  va_list args;
  va_start(args, format);
  /* vsnprintf returns the length the full text would need, so a result equal to size means the
     terminator did not fit. With size 16, a 16-character text returns 16 and is rejected. */
  const int length = vsnprintf(out, size, format, args);
  va_end(args);
  if (length < 0 || (size_t)length >= size) {
    fprintf(stderr, "text too long for its buffer: %s\n", format);
    /* Exit status 2 is the same one main uses for usage and setup errors. */
    exit(2);
  }
}

/* Passed to posix_spawn so that the simulated device inherits the host's environment. */
extern char** environ;

/* ---- Checks ------------------------------------------------------------------- */

static int gFailures = 0;

/* Failures do not stop the run, so later steps still execute. main derives the exit status from
   gFailures alone. */
static void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fputs("FAILED: ", stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  ++gFailures;
}

/* The message carries the condition's source text and the line where CHECK is written. The
   do/while makes the macro a single statement, which is needed after an if. */
#define CHECK(condition)                                          \
  do {                                                            \
    if (!(condition)) Fail("%s (line %d)", #condition, __LINE__); \
  } while (0)

/* An export call that must succeed. */
#define CALL(name, ...) CHECK(qv.name(__VA_ARGS__))

/* ---- The entry table, bound as the desktop binds it ----------------------------- */

#define QV_ENTRY(name, params) bool(*name) params;
/* One bool-returning function pointer per export, generated from the same list that LoadRuntime
   binds. Field names equal the export names, so each one is looked up as its own stringized name. */
static struct { SURPIO_QV_EXPORTS(QV_ENTRY) } qv;
#undef QV_ENTRY

static void* gLibrary = NULL;

static bool LoadRuntime(const char* path) {
  /* With lazy binding, the library's own undefined symbols are resolved on first use rather than
     at load time. */
  gLibrary = dlopen(path, RTLD_LAZY);
  if (gLibrary == NULL) {
    Fail("dlopen %s: %s", path, dlerror());
    return false;
  }
  /* Storing through void** moves dlsym's object pointer into a function pointer without a direct
     conversion between the two. */
  TQVGetLibGUIDFn guid = NULL;
  *(void**)(&guid) = dlsym(gLibrary, SURPIO_QV_GET_LIB_GUID_NAME);
  /* The tag is compared before any entry is bound, so a library built for another interface is
     rejected before any of its exports is called. */
  if (guid == NULL || strcmp(guid(), SURPIO_QV_INTERFACE_TAG) != 0) {
    Fail("interface tag differs");
    return false;
  }
  int bound = 0;
/* Expands once per export and returns at the first missing name, which leaves the remaining
   entries NULL. */
#define QV_BIND(name, params)                   \
  *(void**)(&qv.name) = dlsym(gLibrary, #name); \
  if (qv.name == NULL) {                        \
    Fail("export %s missing", #name);           \
    return false;                               \
  }                                             \
  ++bound;
  SURPIO_QV_EXPORTS(QV_BIND)
#undef QV_BIND
  CHECK(bound == SURPIO_QV_EXPORT_COUNT);
  return true;
}

/* ---- Events --------------------------------------------------------------------- */

enum { kEvents = 16 };
/* Names come in the order of SURPIO_QV_EVENTS. The enum below indexes both this table and gSeen,
   so its order has to match that list. */
static const char* const kEventNames[kEvents] = {
#define QV_EVENT_NAME(event, type) #event,
    SURPIO_QV_EVENTS(QV_EVENT_NAME)
#undef QV_EVENT_NAME
};
enum {
  evConnect,
  evDisconnect,
  evDownload,
  evRead,
  evReset,
  evResetToBoot,
  evTargetInfo,
  evTerminal,
  evUploadDebugInfo,
  evWrite,
  evWriteAndWait,
  evWriteAllParams,
  evError,
  evProgress,
  evItemUpdate,
  evLogin
};

/* State shared by all callbacks and by Session. Session takes a count before a command, then pumps
   until the callbacks have raised it. */
static struct {
  int Count[kEvents];
  int32_t LastResult[kEvents];
  void* Project; /* the handle the host holds */
  void* List;
  uint8_t Read[64]; /* bytes of the last OnCmdRead */
  int32_t ReadCount;
  int ProgressKinds; /* bit per kind seen */
  int Errors;        /* error messages (level 1) */
} gSeen;

/* Records the count and the last result. COMMAND treats any nonzero LastResult as a failure. The
   handle must equal the one Session stored right after AddProject. */
static bool OnCommand(int event, void* project, int32_t result) {
  ++gSeen.Count[event];
  gSeen.LastResult[event] = result;
  if (project != gSeen.Project) Fail("%s with a foreign project handle", kEventNames[event]);
  return true;
}

/* The user pointer is the kEventIds entry registered with the callback, so one body serves all ten
   command events. */
#define QV_COMMAND_CALLBACK(event)                                   \
  static bool On##event(void* user, void* project, int32_t result) { \
    return OnCommand(*(const int*)user, project, result);            \
  }
QV_COMMAND_CALLBACK(CmdConnect)
QV_COMMAND_CALLBACK(CmdDisconnect)
QV_COMMAND_CALLBACK(CmdDownload)
QV_COMMAND_CALLBACK(CmdReset)
QV_COMMAND_CALLBACK(CmdResetToBoot)
QV_COMMAND_CALLBACK(CmdTargetInfo)
QV_COMMAND_CALLBACK(CmdUploadDebugInfo)
QV_COMMAND_CALLBACK(CmdWrite)
QV_COMMAND_CALLBACK(CmdWriteAndWait)
QV_COMMAND_CALLBACK(CmdWriteAllParams)
#undef QV_COMMAND_CALLBACK

static bool OnCmdRead(void* user, void* project, int32_t result, const uint8_t* data,
                      int32_t count) {
  (void)user;
  /* The event is passed directly because this callback ignores its user pointer. */
  OnCommand(evRead, project, result);
  gSeen.ReadCount = count;
  /* Bytes are copied only when they fit the 64-byte buffer. Otherwise Read keeps older bytes while
     ReadCount shows the new count. */
  if (count > 0 && (size_t)count <= sizeof gSeen.Read) memcpy(gSeen.Read, data, (size_t)count);
  return true;
}

static bool OnCmdTerminal(void* user, void* project, int32_t result, const uint8_t* data,
                          int32_t count) {
  (void)user, (void)project, (void)result, (void)data, (void)count;
  /* Only counts. Session requires this count to stay 0, since terminal output must not raise the
     event. */
  ++gSeen.Count[evTerminal];
  return true;
}

static bool OnError(void* user, int32_t kind, const char* text) {
  (void)user;
  ++gSeen.Count[evError];
  /* Kinds 0 to 3 are accepted, and a NULL text counts as a failure. */
  if (kind < 0 || kind > 3 || text == NULL) Fail("OnError kind %d", kind);
  /* Only kind 0 is printed and added to Errors, which Session compares before and after the time
     sync. */
  if (kind == 0) {
    ++gSeen.Errors;
    fprintf(stderr, "runtime error: %s\n", text);
  }
  return true;
}

static bool OnProgress(void* user, int32_t kind, int32_t state, int32_t value,
                       const char* caption) {
  (void)user, (void)value;
  ++gSeen.Count[evProgress];
  /* Limiting kind to 0..16 keeps 1 << kind within an int. Bit 3 is checked after the download. */
  if (kind < 0 || kind > 16 || state < 0 || state > 2 || caption == NULL || *caption == '\0') {
    Fail("OnProgress %d %d", kind, state);
  } else {
    /* Only valid reports set a bit, so a malformed report cannot satisfy the download check. */
    gSeen.ProgressKinds |= 1 << kind;
  }
  return true;
}

static bool OnItemUpdate(void* user, void* project, void* list, void* item) {
  (void)user;
  ++gSeen.Count[evItemUpdate];
  /* Each update must refer to the one project and list that Session created. */
  if (project != gSeen.Project || list != gSeen.List || item == NULL) Fail("OnItemUpdate handles");
  return true;
}

/* The device's log-in, as the user would type it. */
static const char kUser[] = "kqs01";
static const char kPassword[] = "tqm47";

static bool OnTargetLoginRequest(void* user, void* project, const char* targetName, char* name,
                                 int32_t* nameLength, char* password, int32_t* passwordLength,
                                 int32_t* accepted) {
  (void)user, (void)targetName;
  if (project != gSeen.Project) Fail("log-in for a foreign project");
  /* The first call, with name NULL, only asks for the lengths. The second copies the texts at
     those lengths without a terminator. */
  if (name == NULL) {
    *nameLength = (int32_t)strlen(kUser);
    *passwordLength = (int32_t)strlen(kPassword);
    return true;
  }
  /* Counted only when the texts are supplied, so each completed log-in counts once. */
  ++gSeen.Count[evLogin];
  memcpy(name, kUser, strlen(kUser));
  memcpy(password, kPassword, strlen(kPassword));
  *accepted = 1;
  return true;
}

/* Each entry equals its own index. Registration passes the address of an entry as user data, and
   the command callbacks read it back. */
static const int kEventIds[kEvents] = {
    evConnect,    evDisconnect, evDownload,        evRead,  evReset,        evResetToBoot,
    evTargetInfo, evTerminal,   evUploadDebugInfo, evWrite, evWriteAndWait, evWriteAllParams,
    evError,      evProgress,   evItemUpdate,      evLogin};

static void RegisterEvents(void* group) {
/* Pastes the handler name onto the setter's name, so each setter receives the function of the same
   name. */
#define QV_SET(event, id) \
  CALL(SetQVProjectGroupIQVProjectGroupEvents##event, group, (void*)&kEventIds[id], &event)
  QV_SET(OnCmdConnect, evConnect);
  QV_SET(OnCmdDisconnect, evDisconnect);
  QV_SET(OnCmdDownload, evDownload);
  QV_SET(OnCmdRead, evRead);
  QV_SET(OnCmdReset, evReset);
  QV_SET(OnCmdResetToBoot, evResetToBoot);
  QV_SET(OnCmdTargetInfo, evTargetInfo);
  QV_SET(OnCmdTerminal, evTerminal);
  QV_SET(OnCmdUploadDebugInfo, evUploadDebugInfo);
  QV_SET(OnCmdWrite, evWrite);
  QV_SET(OnCmdWriteAndWait, evWriteAndWait);
  QV_SET(OnCmdWriteAllParams, evWriteAllParams);
  QV_SET(OnError, evError);
  QV_SET(OnProgress, evProgress);
  QV_SET(OnItemUpdate, evItemUpdate);
  QV_SET(OnTargetLoginRequest, evLogin);
#undef QV_SET
}

/* ---- The periodic step ------------------------------------------------------------ */

static void* gGroup = NULL;

static void SleepMs(long ms) {
  /* Splits milliseconds into seconds and nanoseconds; 1500 ms becomes {1, 500000000}. */
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  /* After a signal, nanosleep stores the remaining time in t, so the loop sleeps only what is
     left. */
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

/* Runs the periodic step every 5 ms until the event has come count times. */
static bool PumpUntil(int event, int count, int timeoutMs) {
  /* The timeout counts 5 ms steps, not wall time: 20000 allows 4001 rounds, and time spent inside
     RunPeriodic is not counted. */
  for (int waited = 0; waited <= timeoutMs; waited += 5) {
    /* Callbacks fire from inside RunPeriodic, so the count is checked only after the step has run. */
    if (!qv.QVProjectGroupIQVProjectGroupRunPeriodic(gGroup)) {
      Fail("RunPeriodic failed");
      return false;
    }
    if (gSeen.Count[event] >= count) return true;
    SleepMs(5);
  }
  Fail("%s did not come (%d of %d)", kEventNames[event], gSeen.Count[event], count);
  return false;
}

/* Sends a command and waits for its event, which must report success. */
#define COMMAND(event, name, ...)                                              \
  do {                                                                         \
    const int before = gSeen.Count[event];                                     \
    CALL(name, __VA_ARGS__);                                                   \
    if (PumpUntil(event, before + 1, 20000) && gSeen.LastResult[event] != 0) { \
      Fail("%s failed", #name);                                                \
    }                                                                          \
  } while (0)

/* ---- Texts and items --------------------------------------------------------------- */

/* The two-call text of an export into buffer (NUL-terminated, cut to size). */
#define READ_TEXT(name, handle, buffer)                                                        \
  do {                                                                                         \
    int32_t length_ = 0;                                                                       \
    (buffer)[0] = '\0';                                                                        \
    if (qv.name(handle, NULL, &length_) && length_ >= 0 && (size_t)length_ < sizeof(buffer) && \
        qv.name(handle, buffer, &length_)) {                                                   \
      (buffer)[length_] = '\0';                                                                \
    } else {                                                                                   \
      Fail("text of %s", #name);                                                               \
    }                                                                                          \
  } while (0)

/* Makes a single-element item with range checking off. Session passes usage 1 for the items it
   writes as parameters and 0 for the others. A failed call is counted, but the item may stay NULL. */
static void* AddItem(void* list, const char* symbol, int32_t dataType, int32_t usage) {
  void* item = NULL;
  CALL(QVDataItemListIQVDataItemListAddItem, list, &item);
  CALL(QVDataItemSetIQVDataItemDataType, item, dataType);
  CALL(QVDataItemSetIQVDataItemCount, item, 1);
  CALL(QVDataItemSetIQVDataItemFullSymbol, item, symbol);
  CALL(QVDataItemSetIQVDataItemMinMaxCheck, item, 0);
  CALL(QVDataItemSetIQVDataItemUsage, item, usage);
  return item;
}

/* Returns 0 when the query fails, which is why Session checks the address against 0. */
static int32_t AddressOf(void* item) {
  int32_t address = 0;
  CALL(QVDataItemGetIQVDataItemAddressValue, item, &address);
  return address;
}

/* ---- The simulated device ------------------------------------------------------------ */

static pid_t gDevice = -1;
/* The write end of the device's stdin. Closing it stops the device, because it runs with
   --stop-on-stdin-eof. */
static int gDeviceIn = -1;

/* Starts surpio_devsim --tesk and reads the serial port it serves. */
static bool StartDevice(const char* folder, char* port, size_t size) {
  char program[PATH_MAX];
  FormatInto(program, sizeof program, "%ssurpio_devsim", folder);
  int in[2], out[2];
  /* in feeds the device's stdin and out carries its stdout. */
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  /* The child drops the host's ends, so closing gDeviceIn later delivers end-of-file to the
     device. */
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {program, "--tesk", "--stop-on-stdin-eof", NULL};
  const int spawned = posix_spawn(&gDevice, program, &actions, NULL, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  /* The host keeps only its own ends. This holds even when the spawn fails, in which case
     gDeviceIn is later closed by StopDevice. */
  close(in[0]);
  close(out[1]);
  gDeviceIn = in[1];
  if (spawned != 0) {
    close(out[0]);
    Fail("cannot start %s", program);
    return false;
  }
  FILE* lines = fdopen(out[0], "r");
  /* The device's first output line is the port it serves. The stream is read once and then closed. */
  const bool ok = lines != NULL && fgets(port, (int)size, lines) != NULL;
  if (lines != NULL) fclose(lines);
  if (!ok) return false;
  /* The line ending is cut, so an empty line counts as no port. */
  port[strcspn(port, "\r\n")] = '\0';
  return port[0] != '\0';
}

/* Closing stdin asks the device to stop. The host then polls for up to 100 × 20 ms = 2 s before
   killing and reaping it, which counts as a failure. */
static void StopDevice(void) {
  if (gDeviceIn >= 0) close(gDeviceIn);
  if (gDevice > 0) {
    int status = 0;
    for (int i = 0; i < 100 && waitpid(gDevice, &status, WNOHANG) == 0; ++i) SleepMs(20);
    if (waitpid(gDevice, &status, WNOHANG) == 0) {
      kill(gDevice, SIGKILL);
      waitpid(gDevice, &status, 0);
      Fail("the device did not stop");
    }
  }
}

/* ---- A firmware package, written by the codec plug-in ---------------------------------- */

static const char kCodecConfig[] =
    "<kq_kqf_application_codec_settings><segment_size>256</segment_size>"
    "<expected_firmware_code>STK</expected_firmware_code></kq_kqf_application_codec_settings>";

static bool WritePackage(const char* folder, const char* path, uint32_t address) {
  char library[PATH_MAX];
  FormatInto(library, sizeof library, "%slibappcodeckq_kqf.so", folder);
  /* The codec plug-in is loaded on its own, with local symbols, separately from the instance the
     runtime loads for the project. */
  void* codec = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (codec == NULL) return false;
  void* (*open)(void) = NULL;
  bool (*closeCodec)(void*) = NULL;
  bool (*propLoad)(void*, const char*) = NULL;
  int32_t (*encode)(void*, const uint16_t*, const TAppSegments*) = NULL;
  *(void**)(&open) = dlsym(codec, "Open");
  *(void**)(&closeCodec) = dlsym(codec, "Close");
  *(void**)(&propLoad) = dlsym(codec, "PropLoad");
  *(void**)(&encode) = dlsym(codec, "Encode");
  bool ok = false;
  if (open != NULL && closeCodec != NULL && propLoad != NULL && encode != NULL) {
    void* handle = open();
    uint16_t name[PATH_MAX];
    size_t i = 0;
    /* Each byte becomes one 16-bit unit, and at most PATH_MAX - 1 units are copied before the
       terminator. */
    for (; path[i] != '\0' && i + 1 < PATH_MAX; ++i) name[i] = (uint8_t)path[i];
    name[i] = 0;
    static uint8_t image[1024];
    /* A fixed pattern, wrapping at 256, so every run builds the same 1024-byte image. */
    for (size_t k = 0; k < sizeof image; ++k) image[k] = (uint8_t)(k * 7 + 3);
    /* One segment, placed at the address Session reads as the application start. */
    TAppSegment segment = {address, sizeof image, 0, image};
    const TAppSegments list = {1, &segment};
    /* Encode counts as successful only when it returns 0. The handle is closed whether or not the
       steps succeeded. */
    ok = handle != NULL && propLoad(handle, kCodecConfig) && encode(handle, name, &list) == 0;
    if (handle != NULL) closeCodec(handle);
  }
  dlclose(codec);
  return ok;
}

/* ---- The session ------------------------------------------------------------------------ */

static void Session(const char* folder, const char* port, const char* work) {
  CALL(QVProjectGroupCreate, &gGroup);
  RegisterEvents(gGroup);

  void* project = NULL;
  CALL(QVProjectGroupIQVProjectGroupAddProject, gGroup, &project);
  /* Must be set before any event can arrive, since every callback compares its handle with it. */
  gSeen.Project = project;
  CALL(QVProjectSetIQVProjectDirectory, project, work);

  /* The four plug-ins, through the project's views of the group's lists. */
  void* lists[4] = {NULL, NULL, NULL, NULL};
  /* The four lists are fetched in the order of kPlugins, so lists[i] receives plug-in i. */
  CALL(QVProjectGetIQVProjectDrivers, project, &lists[0]);
  CALL(QVProjectGetIQVProjectProtocols, project, &lists[1]);
  CALL(QVProjectGetIQVProjectApplicationCodecs, project, &lists[2]);
  CALL(QVProjectGetIQVProjectDebugInfoLoaders, project, &lists[3]);
  static const char* const kPlugins[4] = {"ttydriver", "prtkqs", "appcodeckq_kqf", "dbgsym_elf"};
  int32_t indices[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    char path[PATH_MAX];
    FormatInto(path, sizeof path, "%slib%s.so", folder, kPlugins[i]);
    CALL(QVPluginListIQVPluginListAdd, lists[i], path, &indices[i]);
    /* The add can return true and still leave the index negative, so the index is checked as well. */
    if (indices[i] < 0) Fail("plug-in %s did not load", kPlugins[i]);
  }
  char config[1024];
  FormatInto(config, sizeof config,
             "<serial_driver_configuration><port>%s</port><baud_rate>9</baud_rate>"
             "<data_bits>1</data_bits><stop_bits>0</stop_bits><parity>0</parity>"
             "<read_timeout>500</read_timeout><inter_byte_timeout>5</inter_byte_timeout>"
             "<reset_delay>0</reset_delay></serial_driver_configuration>",
             port);
  int32_t result = 0;
  /* The result of each config load is not checked; only the calls themselves must succeed. */
  CALL(QVPluginListIQVPluginListLoadConfig, lists[0], indices[0], config, &result);
  CALL(QVPluginListIQVPluginListLoadConfig, lists[1], indices[1],
       "<kestrova_protocol_settings><address_range>4</address_range><base_address>0</base_address>"
       "<crc_polynomial>4129</crc_polynomial><crc_start>32768</crc_start>"
       "<error_delay>1000</error_delay><max_msg_size>250</max_msg_size>"
       "<virtual_addressing>0</virtual_addressing></kestrova_protocol_settings>",
       &result);
  /* The same codec settings that WritePackage uses to build the package. */
  CALL(QVPluginListIQVPluginListLoadConfig, lists[2], indices[2], kCodecConfig, &result);

  /* The profile and the debug information from the device. */
  void* profile = NULL;
  CALL(QVProjectGetIQVProjectCurrentProfile, project, &profile);
  CALL(QVComProfileSetIQVComProfileMaxCollectionSize, profile, 512);
  CALL(QVComProfileSetIQVComProfileDataFillIn, profile, 64);
  CALL(QVComProfileSetIQVComProfileReadTargetInfo, profile, 1);
  CALL(QVProjectSetIQVProjectDebugInfoFromTarget, project, 1);

  void* list = NULL;
  /* Stored so that OnItemUpdate can compare it with the list named in updates. */
  CALL(QVProjectIQVProjectAddDataItems, project, &list);
  gSeen.List = list;
  CALL(QVDataItemListSetIQVDataItemListReadMode, list, 1); /* on demand */
  /* Symbols are given as a source path, then @, then the variable path; they resolve against the
     debug information the device uploads. */
  void* frc = AddItem(list, "../src/system.c@lFRC", 5, 0);
  void* power = AddItem(list, "../src/meas.c@sPhase[0].lPower", 4, 0);
  void* offset = AddItem(list, "../src/config.c@sCtrl.lPowerOffset", 4, 1);
  /* The clock set and its request: parameters that a time sync writes at once. */
  static const char* const kClockSet[] = {
      "../src/clock.c@sClockSet.bDay",  "../src/clock.c@sClockSet.bMonth",
      "../src/clock.c@sClockSet.wYear", "../src/clock.c@sClockSet.bHour",
      "../src/clock.c@sClockSet.bMin",  "../src/clock.c@sClockSet.bSec",
      "../src/clock.c@sTime.bSync"};
  enum { kClockItems = sizeof kClockSet / sizeof kClockSet[0] };
  void* clock[kClockItems];
  for (int i = 0; i < kClockItems; ++i) clock[i] = AddItem(list, kClockSet[i], 4, 1);
  /* Runs after every item has been added. */
  CALL(QVProjectIQVProjectBuildCollections, project);

  /* Connect: log-in, target information, debug information upload. */
  COMMAND(evConnect, QVProjectIQVProjectCmdConnect, project);
  /* The upload follows the connect, so the host waits for it before checking the log-in, the
     target and the items. */
  PumpUntil(evUploadDebugInfo, 1, 20000);
  CHECK(gSeen.Count[evLogin] >= 1);
  CHECK(gSeen.Count[evTargetInfo] >= 1);
  int32_t status = -1;
  CALL(QVProjectGetIQVProjectConnectionStatus, project, &status);
  CHECK(status == 1 || status == 6);
  void* target = NULL;
  CALL(QVProjectGetIQVProjectTargetSystem, project, &target);
  char name[128];
  READ_TEXT(QVTargetSystemGetIQVTargetSystemName, target, name);
  /* Only the first 11 characters are compared. */
  CHECK(strncmp(name, "Surpio Tesk", 11) == 0);
  int32_t valid = 0;
  CALL(QVTargetSystemGetIQVTargetSystemDebugInfoValid, target, &valid);
  CHECK(valid == 1);

  /* The items found their variables in what the device delivered. */
  void* items[3] = {frc, power, offset};
  for (int i = 0; i < 3; ++i) {
    int32_t exists = 0;
    CALL(QVDataItemGetIQVDataItemSymbolExists, items[i], &exists);
    if (exists != 1) Fail("item %d did not resolve", i);
  }

  /* Read the list: values arrive as item updates. */
  const int updates = gSeen.Count[evItemUpdate];
  /* ReadMode 1 reads only when triggered, so the host pumps until DataReceived reports 1, for at
     most 2000 rounds. */
  CALL(QVDataItemListIQVDataItemListTriggerRead, list, 1);
  int32_t received = 0;
  for (int waited = 0; waited < 10000 && received != 1; waited += 5) {
    CALL(QVProjectGroupIQVProjectGroupRunPeriodic, gGroup);
    CALL(QVDataItemListGetIQVDataItemListDataReceived, list, &received);
    SleepMs(5);
  }
  CHECK(received == 1);
  CHECK(gSeen.Count[evItemUpdate] > updates);

  /* Raw read and write at the offset parameter's address. */
  const int32_t address = AddressOf(offset);
  CHECK(address != 0);
  const uint8_t written[4] = {0x2a, 0x00, 0x00, 0x00};
  COMMAND(evWrite, QVProjectIQVProjectCmdWrite, project, address, written, 4);
  COMMAND(evRead, QVProjectIQVProjectCmdRead, project, address, 4);
  CHECK(gSeen.ReadCount == 4 && memcmp(gSeen.Read, written, 4) == 0);
  const uint8_t waited[4] = {0x2b, 0x00, 0x00, 0x00};
  COMMAND(evWriteAndWait, QVProjectIQVProjectCmdWriteAndWait, project, address, waited, 4, 20);

  /* The parameter through the list's write and the write of all parameters. */
  CALL(QVDataItemSetIQVDataItemValueAsInt, offset, 77); /* a parameter is edited locally */
  CALL(QVDataItemListIQVDataItemListTriggerWrite, list);
  COMMAND(evWriteAllParams, QVProjectIQVProjectCmdWriteAllParams, project);
  /* The list's own write runs between commands: read until it has landed. */
  for (int tries = 0; tries < 50 && gSeen.Read[0] != 77; ++tries) {
    COMMAND(evRead, QVProjectIQVProjectCmdRead, project, address, 4);
  }
  CHECK(gSeen.ReadCount == 4 && gSeen.Read[0] == 77);

  /* A time sync queued right before the write of all parameters, as the
     desktop does it: each clock item written at once, then the parameters.
     Both complete without an error. */
  const int errors = gSeen.Errors;
  const int writes = gSeen.Count[evWrite];
  /* Values follow kClockSet's order; the last one sets sTime.bSync. */
  static const int64_t kClockValues[kClockItems] = {14, 3, 2025, 9, 30, 15, 1};
  for (int i = 0; i < kClockItems; ++i) {
    /* Each value is set while the item's usage is 0, then the item is marked as a parameter again. */
    CALL(QVDataItemSetIQVDataItemUsage, clock[i], 0);
    CALL(QVDataItemSetIQVDataItemValueToWriteAsInt, clock[i], kClockValues[i]);
    CALL(QVDataItemSetIQVDataItemUsage, clock[i], 1);
  }
  CALL(QVDataItemListIQVDataItemListTriggerWrite, list);
  COMMAND(evWriteAllParams, QVProjectIQVProjectCmdWriteAllParams, project);
  /* Waits for one write event per clock item beyond the count taken before the sync. */
  PumpUntil(evWrite, writes + kClockItems, 20000);
  /* 200 more rounds of about 5 ms let late messages arrive before the error count is compared. */
  for (int waited = 0; waited < 1000; waited += 5) { /* late messages */
    CALL(QVProjectGroupIQVProjectGroupRunPeriodic, gGroup);
    SleepMs(5);
  }
  if (gSeen.Errors != errors)
    Fail("%d error(s) after a time sync and a write", gSeen.Errors - errors);

  COMMAND(evTargetInfo, QVProjectIQVProjectCmdTargetInfo, project);
  COMMAND(evReset, QVProjectIQVProjectCmdReset, project);

  /* Terminal text goes out without an event. */
  const uint8_t terminal[3] = {'?', 0, '\r'};
  /* Only the call must succeed; the final loop checks that no terminal event came. */
  CALL(QVProjectIQVProjectCmdTerminal, project, terminal, 3);

  /* Firmware: a package into the application flash, through the boot loader. */
  int32_t flash = 0;
  /* The target reports where the application starts, and the package is placed there. */
  CALL(QVTargetSystemGetIQVTargetSystemAppStartAddress, target, &flash);
  char package[PATH_MAX];
  FormatInto(package, sizeof package, "%sapp.kqf", work);
  if (!WritePackage(folder, package, (uint32_t)flash)) Fail("cannot write %s", package);
  COMMAND(evDownload, QVProjectIQVProjectCmdDownload, project, package);
  CHECK((gSeen.ProgressKinds & (1 << 3)) != 0); /* download progress */
  COMMAND(evResetToBoot, QVProjectIQVProjectCmdResetToBoot, project);

  COMMAND(evDisconnect, QVProjectIQVProjectCmdDisconnect, project);
  /* Finalize comes before any Destroy; the host then destroys the handles it holds, with the group
     last. */
  CALL(QVProjectGroupIQVProjectGroupFinalize, gGroup);

  /* Every event but the terminal's came. */
  for (int i = 0; i < kEvents; ++i) {
    if (i == evTerminal) {
      if (gSeen.Count[i] != 0) Fail("OnCmdTerminal was called");
    } else if (gSeen.Count[i] == 0) {
      Fail("%s never came", kEventNames[i]);
    }
  }

  /* Items first, then the target, profile, plug-in lists, item list, project and group. */
  for (int i = 0; i < 3; ++i) CALL(QVDataItemDestroy, items[i]); /* the host owns them */
  for (int i = 0; i < kClockItems; ++i) CALL(QVDataItemDestroy, clock[i]);
  CALL(QVTargetSystemDestroy, target);
  CALL(QVComProfileDestroy, profile);
  for (int i = 0; i < 4; ++i) CALL(QVPluginListDestroy, lists[i]);
  CALL(QVDataItemListDestroy, list);
  CALL(QVProjectDestroy, project);
  CALL(QVProjectGroupDestroy, gGroup);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <libqv_runtime.so>\n", argv[0]);
    return 2;
  }
  char folder[PATH_MAX];
  /* The library's absolute folder is where the plug-ins and the device program are expected. */
  if (realpath(argv[1], folder) == NULL) {
    fprintf(stderr, "%s: %s\n", argv[1], strerror(errno));
    return 2;
  }
  *(strrchr(folder, '/') + 1) = '\0';

  /* mkdtemp replaces the six X characters and creates the folder. */
  char work[] = "/tmp/surpio_qv_host_XXXXXX";
  if (mkdtemp(work) == NULL) return 2;
  char workFolder[PATH_MAX];
  /* A trailing slash, because the package path is built by appending a name. */
  FormatInto(workFolder, sizeof workFolder, "%s/", work);

  char port[256];
  if (!StartDevice(folder, port, sizeof port)) {
    Fail("no simulated device");
  } else if (LoadRuntime(argv[1])) {
    Session(folder, port, workFolder);
    /* The library is closed only after Session has destroyed all handles. */
    dlclose(gLibrary);
  }
  /* Runs whether or not the device started; StopDevice checks both of its handles first. */
  StopDevice();

  char command[PATH_MAX + 16];
  /* The folder is single-quoted for the shell; the name comes from mkdtemp. */
  FormatInto(command, sizeof command, "rm -rf '%s'", work);
  if (system(command) != 0) Fail("cannot remove %s", work);
  if (gFailures == 0) printf("session passed\n");
  fflush(stdout);
  /* Exit status 1 when any check failed, 0 when none did. */
  return gFailures == 0 ? 0 : 1;
}

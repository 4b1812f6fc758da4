#pragma once
/* The runtime library's exported interface: every export's name and exact C
 * signature, written once, in the order the desktop binding binds them. The
 * runtime's declarations and linker version script, the desktop's entry table
 * and the test stubs are all made from the lists below; nothing else spells
 * an export.
 *
 * Using the lists (X-macros):
 *   SURPIO_QV_EXPORTS(X) expands X(name, params) for all 214 exports in
 *   binding order; params is the parenthesised parameter list with names,
 *   e.g. X(QVDataItemGetIQVDataItemValues, (void* item, int32_t index,
 *   double* value)). Every one of them returns a one-byte Boolean (C++ bool,
 *   C _Bool): 1 success, 0 failure.
 *   SURPIO_QV_EVENTS(X) expands X(event, callback type) for the 16 host
 *   events in the order of the group's callback table; the setter of event E
 *   is the export SetQVProjectGroupIQVProjectGroupEvents##E.
 *   Declarations:   #define D(name, params) bool name params;
 *   A name table:   #define N(name, params) #name,
 *   A function type: #define T(name, params) typedef bool (*name##Fn) params;
 * In C++ this header itself declares every export (extern "C", default
 * visibility, noexcept), so a definition that differs from the list does not
 * compile, and it holds the names as surpio::shared::qv::kExportNames.
 * shared/qv_api/qv_exports.cmake reads the same lists for CMake: the runtime
 * links the target surpio_qv_runtime_exports, whose version script exports
 * GetLibGUID and the 214 and hides the rest; surpio_qv_read_exports() gives
 * names and parameter lists to generators. Keep every entry in the form
 * X(Name, (type name, ...)) with no parentheses inside the parameter list
 * (callbacks go by their typedef names).
 *
 * The header is valid C as well as C++: a C host can use it unchanged.
 *
 * Conventions of every export but GetLibGUID:
 * - The first argument is the handle of a live runtime object of the export's
 *   family. Null, a handle of another family, a destroyed object or any other
 *   pointer: false, nothing written. Create exports take instead the address
 *   of the caller's handle variable (must not be null) and write it only on
 *   success.
 * - Integers are int32_t (indexes zero-based), the data item's integer views
 *   int64_t, real numbers double. Booleans and codes pass as int32_t: a
 *   Boolean is true only when exactly 1; results are written as 0 or 1.
 *   Codes follow the tables of shared/qv_api/qv_codes.h.
 * - Text in: NUL-terminated UTF-8, copied before the call works; null is an
 *   empty text. Byte blocks: pointer and int32_t count, copied during the
 *   call.
 * - Out pointers must not be null; they are written only when the result is
 *   true, after the operation has run.
 * - Text out, two calls with (char* buffer, int32_t* length): the first call
 *   with buffer null works out the text, keeps it in the export's own slot
 *   (one slot per export, shared by all handles) and writes its length in
 *   bytes; the second call with a buffer copies min(*length, kept length)
 *   bytes, no NUL, leaves *length alone and copies whatever the latest first
 *   call of that export kept. An export with a number beside the text writes
 *   it on both calls. length must not be null.
 * - Handles written out are new objects owned by the caller, valid until the
 *   caller gives them to the family's Destroy, unless the line says otherwise.
 * - false: the handle failed its test or the operation failed inside (bad
 *   index, unreadable XML, an object that has gone). What the operation
 *   changed before it failed stays changed. A true result says only that the
 *   operation ran: commands are queued, and their outcome comes back later
 *   through the events.
 * - The interface is single-threaded: call every export, including the
 *   periodic one, from the thread that loaded the library. Callbacks arrive
 *   on that thread, inside export calls.
 */

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifndef SURPIO_EXPORT
#define SURPIO_EXPORT __attribute__((visibility("default")))
#endif

/* The interface tag: GetLibGUID of a runtime built for this interface returns
 * exactly this text; the host binds nothing from a library that differs. */
#define SURPIO_QV_INTERFACE_TAG "F3C093C0-035B-4C33-BB28-C1FDE270D3B5"
#define SURPIO_QV_GET_LIB_GUID_NAME "GetLibGUID"
/* How many exports SURPIO_QV_EXPORTS lists (GetLibGUID not counted). */
#define SURPIO_QV_EXPORT_COUNT 214

#ifdef __cplusplus
#define SURPIO_QV_NOEXCEPT noexcept
extern "C" {
#else
#define SURPIO_QV_NOEXCEPT
#endif

/* GetLibGUID takes nothing and cannot fail: a pointer to the constant tag
 * text, the same pointer on every call, valid while the library is loaded. */
typedef const char* (*TQVGetLibGUIDFn)(void);

/* ---- Host event callbacks ------------------------------------------------
 * Registered with a user pointer through the event setters; the runtime calls
 * fn(user, ...) on the host's thread inside RunPeriodic or Finalize (a few
 * messages inside the export whose work raised them). Handles are the
 * runtime's own (the values the host holds). Texts are NUL-terminated UTF-8,
 * never null, valid only during the call. The runtime ignores the result. A
 * callback must not let a C++ exception out. */

/* A finished command: result 0 done, 1 failed. */
typedef bool (*TQVCmdCallback)(void* user, void* project, int32_t result);
/* A finished read: data is a copy of the last block read, valid during the
 * call only; null with count 0 when there is none. OnCmdTerminal has this
 * shape too and is never called. */
typedef bool (*TQVCmdDataCallback)(void* user, void* project, int32_t result, const uint8_t* data,
                                   int32_t count);
/* A message: kind 0 error, 1 warning, 2 communication log, 3 information. */
typedef bool (*TQVErrorCallback)(void* user, int32_t kind, const char* text);
/* Progress: kind 0..16, state 0 begin, 1 step, 2 end; caption "-" when the
 * runtime has none. */
typedef bool (*TQVProgressCallback)(void* user, int32_t kind, int32_t state, int32_t value,
                                    const char* caption);
/* A data item of a project's list changed; the list and item handles are the
 * ones the host got for them (an item's handle is never a new object). */
typedef bool (*TQVItemUpdateCallback)(void* user, void* project, void* list, void* item);
/* A log-in request, asked twice. First call: both buffers null, both lengths
 * 0; the host writes the lengths it needs (and may write *accepted). Second
 * call: buffers of max(1, length) bytes; the host copies the texts (no NUL),
 * may change the lengths and writes 1 to *accepted to accept. The runtime
 * takes a text only when its length is above 0 after the second call, and
 * accepts only when *accepted is exactly 1. */
typedef bool (*TQVTargetLoginRequestCallback)(void* user, void* project, const char* targetName,
                                              char* userName, int32_t* userNameLength,
                                              char* password, int32_t* passwordLength,
                                              int32_t* accepted);

#ifdef __cplusplus
}
#endif

/* The 16 host events, in the order of the group's callback table. */
#define SURPIO_QV_EVENTS(X)               \
  X(OnCmdConnect, TQVCmdCallback)         \
  X(OnCmdDisconnect, TQVCmdCallback)      \
  X(OnCmdDownload, TQVCmdCallback)        \
  X(OnCmdRead, TQVCmdDataCallback)        \
  X(OnCmdReset, TQVCmdCallback)           \
  X(OnCmdResetToBoot, TQVCmdCallback)     \
  X(OnCmdTargetInfo, TQVCmdCallback)      \
  X(OnCmdTerminal, TQVCmdDataCallback)    \
  X(OnCmdUploadDebugInfo, TQVCmdCallback) \
  X(OnCmdWrite, TQVCmdCallback)           \
  X(OnCmdWriteAndWait, TQVCmdCallback)    \
  X(OnCmdWriteAllParams, TQVCmdCallback)  \
  X(OnError, TQVErrorCallback)            \
  X(OnProgress, TQVProgressCallback)      \
  X(OnItemUpdate, TQVItemUpdateCallback)  \
  X(OnTargetLoginRequest, TQVTargetLoginRequestCallback)

/* ---- Project group (27) ----------------------------------------------------
 * The one project group of the library: its projects, communication threads
 * and four plug-in lists. Create makes a view of it with an empty callback
 * table and points the group's events at that view (a later Create takes them
 * over); Destroy frees the view only. The plug-in list getters hand out new
 * views without project configuration. Event setters: (group, user, fn);
 * user may be null and is passed back as it is; a null fn switches the event
 * off; OnCmdTerminal is stored and never called. */
#define SURPIO_QV_PROJECT_GROUP_EXPORTS(X)                                                         \
  X(QVProjectGroupCreate, (void** group))                                                          \
  X(QVProjectGroupDestroy, (void* group))                                                          \
  X(QVProjectGroupIQVProjectGroupAddProject, (void* group, void** project)) /* the group owns      \
    the project; the caller owns the handle */                                                     \
  X(QVProjectGroupIQVProjectGroupFinalize, (void* group)) /* ends every communication thread,      \
    waiting up to 10 s for all of them together */                                                 \
  X(QVProjectGroupIQVProjectGroupLocalizationLoad, (void* group, const char* xml)) /* false:       \
    unreadable XML */                                                                              \
  X(QVProjectGroupIQVProjectGroupLocalizationSave, (void* group, char* buffer, int32_t* length))   \
  X(QVProjectGroupIQVProjectGroupRunPeriodic, (void* group)) /* false: not the loading             \
    thread; raises the events; does nothing while the group is inside an update */                 \
  X(QVProjectGroupGetIQVProjectGroupDrivers, (void* group, void** list))                           \
  X(QVProjectGroupGetIQVProjectGroupProtocols, (void* group, void** list))                         \
  X(QVProjectGroupGetIQVProjectGroupApplicationCodecs, (void* group, void** list))                 \
  X(QVProjectGroupGetIQVProjectGroupDebugInfoLoaders, (void* group, void** list))                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdConnect,                                            \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdDisconnect,                                         \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdDownload,                                           \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdRead,                                               \
    (void* group, void* user, TQVCmdDataCallback fn))                                              \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdReset,                                              \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdResetToBoot,                                        \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdTargetInfo,                                         \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdTerminal,                                           \
    (void* group, void* user, TQVCmdDataCallback fn))                                              \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdUploadDebugInfo,                                    \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdWrite,                                              \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdWriteAndWait,                                       \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnCmdWriteAllParams,                                     \
    (void* group, void* user, TQVCmdCallback fn))                                                  \
  X(SetQVProjectGroupIQVProjectGroupEventsOnError, (void* group, void* user, TQVErrorCallback fn)) \
  X(SetQVProjectGroupIQVProjectGroupEventsOnProgress,                                              \
    (void* group, void* user, TQVProgressCallback fn))                                             \
  X(SetQVProjectGroupIQVProjectGroupEventsOnItemUpdate,                                            \
    (void* group, void* user, TQVItemUpdateCallback fn))                                           \
  X(SetQVProjectGroupIQVProjectGroupEventsOnTargetLoginRequest,                                    \
    (void* group, void* user, TQVTargetLoginRequestCallback fn))

/* ---- Project (38) ----------------------------------------------------------
 * One project. Create makes a project of no list; Destroy removes the
 * project from the group, which frees it, and frees the view. When the
 * project goes away without its view, every export on the view but Destroy
 * is false. Profile, plug-in list and target-system handles are new views
 * owned by the caller that view the project's objects: use them only while
 * the project lives. Commands only queue work on the project's communication
 * thread (true also without a thread and when the queue is full, which
 * raises OnError during the call); their outcome arrives through the command
 * events. Byte blocks are copied during the call. */
#define SURPIO_QV_PROJECT_EXPORTS(X)                                                               \
  X(QVProjectCreate, (void** project))                                                             \
  X(QVProjectDestroy, (void* project))                                                             \
  X(QVProjectIQVProjectAddDataItems, (void* project, void** list)) /* the project owns the         \
    list; the caller owns the handle */                                                            \
  X(QVProjectIQVProjectAddProfile, (void* project, int32_t* index))                                \
  X(QVProjectIQVProjectBuildCollections, (void* project))                                          \
  X(QVProjectIQVProjectCmdConnect, (void* project))                                                \
  X(QVProjectIQVProjectCmdDisconnect, (void* project))                                             \
  X(QVProjectIQVProjectCmdDownload, (void* project, const char* path))                             \
  X(QVProjectIQVProjectCmdRead, (void* project, int32_t address, int32_t count))                   \
  X(QVProjectIQVProjectCmdReset, (void* project))                                                  \
  X(QVProjectIQVProjectCmdResetToBoot, (void* project))                                            \
  X(QVProjectIQVProjectCmdTargetInfo, (void* project))                                             \
  X(QVProjectIQVProjectCmdTerminal, (void* project, const uint8_t* data, int32_t count))           \
  X(QVProjectIQVProjectCmdUploadDebugInfo, (void* project))                                        \
  X(QVProjectIQVProjectCmdWrite,                                                                   \
    (void* project, int32_t address, const uint8_t* data, int32_t count))                          \
  X(QVProjectIQVProjectCmdWriteAndWait,                                                            \
    (void* project, int32_t address, const uint8_t* data, int32_t count, int32_t delayMs))         \
  X(QVProjectIQVProjectCmdWriteAllParams, (void* project))                                         \
  X(QVProjectIQVProjectLoadDebugInfo, (void* project, const char* fileName, int32_t* loaded))      \
  X(QVProjectGetIQVProjectComProfiles, (void* project, int32_t index, void** profile)) /*          \
    false: bad index */                                                                            \
  X(QVProjectGetIQVProjectConnectionFRC, (void* project, int32_t* counter))                        \
  X(QVProjectGetIQVProjectConnectionStatus, (void* project, int32_t* status))                      \
  X(QVProjectGetIQVProjectConnectionString, (void* project, char* buffer, int32_t* length))        \
  X(QVProjectGetIQVProjectDirectory, (void* project, char* buffer, int32_t* length))               \
  X(QVProjectSetIQVProjectDirectory, (void* project, const char* directory))                       \
  X(QVProjectGetIQVProjectIsCommandQueued, (void* project, int32_t* queued))          /* false: no \
             communication thread */                                                               \
  X(QVProjectGetIQVProjectIsDownloadInProgress, (void* project, int32_t* inProgress)) /*           \
    false: no communication thread */                                                              \
  X(QVProjectGetIQVProjectDebugInfoFromTarget, (void* project, int32_t* fromTarget))               \
  X(QVProjectSetIQVProjectDebugInfoFromTarget, (void* project, int32_t fromTarget))                \
  X(QVProjectGetIQVProjectProtocolEnabled, (void* project, int32_t* enabled))                      \
  X(QVProjectSetIQVProjectProtocolEnabled, (void* project, int32_t enabled))                       \
  X(QVProjectGetIQVProjectDrivers, (void* project, void** list))                                   \
  X(QVProjectGetIQVProjectProtocols, (void* project, void** list))                                 \
  X(QVProjectGetIQVProjectApplicationCodecs, (void* project, void** list))                         \
  X(QVProjectGetIQVProjectDebugInfoLoaders, (void* project, void** list))                          \
  X(QVProjectGetIQVProjectCurrentProfile, (void* project, void** profile)) /* a view of no         \
    profile when none is active */                                                                 \
  X(QVProjectGetIQVProjectTargetSystem, (void* project, void** targetSystem))                      \
  X(QVProjectGetIQVProjectCurrentProfileIndex, (void* project, int32_t* index)) /* -1: none        \
    active */                                                                                      \
  X(QVProjectSetIQVProjectCurrentProfileIndex, (void* project, int32_t index))

/* ---- Data item list (13) ---------------------------------------------------
 * One list of data items. Create makes a list of no project (its reads and
 * writes reach no device); Destroy removes the list from its project, which
 * frees it and its items, and frees the view; the items' handles then fail
 * every export but their Destroy. Item handles that AddItem writes are owned
 * by the caller; the one GetItem writes is the item's existing handle and
 * must not be destroyed for it. TriggerRead and TriggerWrite do only what
 * the list's project, thread and rights allow, and are true all the same. */
#define SURPIO_QV_DATA_ITEM_LIST_EXPORTS(X)                                                 \
  X(QVDataItemListCreate, (void** list))                                                    \
  X(QVDataItemListDestroy, (void* list))                                                    \
  X(QVDataItemListIQVDataItemListAddItem, (void* list, void** item))                        \
  X(QVDataItemListIQVDataItemListForceUpdate, (void* list))                                 \
  X(QVDataItemListIQVDataItemListIndexOf, (void* list, void* item, int32_t* index)) /* item \
    must be a data item handle, else false; -1 when not in the list */                      \
  X(QVDataItemListIQVDataItemListResetDataReceived, (void* list))                           \
  X(QVDataItemListIQVDataItemListTriggerRead, (void* list, int32_t flag))                   \
  X(QVDataItemListIQVDataItemListTriggerWrite, (void* list))                                \
  X(QVDataItemListGetIQVDataItemListCount, (void* list, int32_t* count))                    \
  X(QVDataItemListGetIQVDataItemListDataReceived, (void* list, int32_t* received))          \
  X(QVDataItemListGetIQVDataItemListItem, (void* list, int32_t index, void** item)) /* null \
    for an index out of range (still true); not owned by the caller */                      \
  X(QVDataItemListGetIQVDataItemListReadMode, (void* list, int32_t* mode))                  \
  X(QVDataItemListSetIQVDataItemListReadMode, (void* list, int32_t mode))

/* ---- Data item (68) --------------------------------------------------------
 * One data item. Create makes an item of no list; Destroy removes the item
 * from its list, which frees it, and frees the view. Numbers are the item's
 * decoded values without multiplier and offset; texts are its display texts.
 * Element indexes run 0..Count-1: a get outside gives 0 (or the text of 0), a
 * set outside changes nothing (both true). Values to write that cannot be
 * written are reported through OnError and are true all the same. */
#define SURPIO_QV_DATA_ITEM_EXPORTS(X)                                                        \
  X(QVDataItemCreate, (void** item))                                                          \
  X(QVDataItemDestroy, (void* item))                                                          \
  X(QVDataItemIQVDataItemForceUpdate, (void* item))                                           \
  X(QVDataItemIQVDataItemResetDataReceived, (void* item))                                     \
  X(QVDataItemIQVDataItemTriggerRead, (void* item, int32_t flag))                             \
  X(QVDataItemGetIQVDataItemAddressValue, (void* item, int32_t* address))                     \
  X(QVDataItemSetIQVDataItemAddressValue, (void* item, int32_t address))                      \
  X(QVDataItemGetIQVDataItemAddressBitPos, (void* item, int32_t* bitPos))                     \
  X(QVDataItemSetIQVDataItemAddressBitPos, (void* item, int32_t bitPos)) /* low 8 bits */     \
  X(QVDataItemGetIQVDataItemAddressBitWidth, (void* item, int32_t* bitWidth))                 \
  X(QVDataItemSetIQVDataItemAddressBitWidth, (void* item, int32_t bitWidth)) /* low 8 bits */ \
  X(QVDataItemGetIQVDataItemAllValuesAsText, (void* item, char* buffer, int32_t* length))     \
  X(QVDataItemSetIQVDataItemAllValuesAsText, (void* item, const char* text))                  \
  X(QVDataItemGetIQVDataItemCompileUnit, (void* item, char* buffer, int32_t* length))         \
  X(QVDataItemSetIQVDataItemCompileUnit, (void* item, const char* compileUnit))               \
  X(QVDataItemGetIQVDataItemCount, (void* item, int32_t* count))                              \
  X(QVDataItemSetIQVDataItemCount, (void* item, int32_t count))                               \
  X(QVDataItemGetIQVDataItemDataReceived, (void* item, int32_t* received))                    \
  X(QVDataItemGetIQVDataItemDataType, (void* item, int32_t* dataType))                        \
  X(QVDataItemSetIQVDataItemDataType, (void* item, int32_t dataType))                         \
  X(QVDataItemGetIQVDataItemDigits, (void* item, int32_t* digits))                            \
  X(QVDataItemSetIQVDataItemDigits, (void* item, int32_t digits))                             \
  X(QVDataItemGetIQVDataItemFormat, (void* item, int32_t* format))                            \
  X(QVDataItemSetIQVDataItemFormat, (void* item, int32_t format))                             \
  X(QVDataItemGetIQVDataItemFullSymbol, (void* item, char* buffer, int32_t* length))          \
  X(QVDataItemSetIQVDataItemFullSymbol, (void* item, const char* fullSymbol))                 \
  X(QVDataItemGetIQVDataItemMaximum, (void* item, double* maximum))                           \
  X(QVDataItemSetIQVDataItemMaximum, (void* item, double maximum))                            \
  X(QVDataItemGetIQVDataItemMaximumAsInt, (void* item, int64_t* maximum))                     \
  X(QVDataItemSetIQVDataItemMaximumAsInt, (void* item, int64_t maximum))                      \
  X(QVDataItemGetIQVDataItemMinimum, (void* item, double* minimum))                           \
  X(QVDataItemSetIQVDataItemMinimum, (void* item, double minimum))                            \
  X(QVDataItemGetIQVDataItemMinimumAsInt, (void* item, int64_t* minimum))                     \
  X(QVDataItemSetIQVDataItemMinimumAsInt, (void* item, int64_t minimum))                      \
  X(QVDataItemGetIQVDataItemMinMaxCheck, (void* item, int32_t* check))                        \
  X(QVDataItemSetIQVDataItemMinMaxCheck, (void* item, int32_t check))                         \
  X(QVDataItemGetIQVDataItemModified, (void* item, int32_t* modified))                        \
  X(QVDataItemGetIQVDataItemMultiplier, (void* item, double* multiplier))                     \
  X(QVDataItemSetIQVDataItemMultiplier, (void* item, double multiplier))                      \
  X(QVDataItemGetIQVDataItemOffset, (void* item, double* offset))                             \
  X(QVDataItemSetIQVDataItemOffset, (void* item, double offset))                              \
  X(QVDataItemGetIQVDataItemSymbol, (void* item, char* buffer, int32_t* length))              \
  X(QVDataItemSetIQVDataItemSymbol, (void* item, const char* symbol))                         \
  X(QVDataItemGetIQVDataItemSymbolExists, (void* item, int32_t* exists))                      \
  X(QVDataItemGetIQVDataItemTitle, (void* item, char* buffer, int32_t* length))               \
  X(QVDataItemSetIQVDataItemTitle, (void* item, const char* title))                           \
  X(QVDataItemGetIQVDataItemUnits, (void* item, char* buffer, int32_t* length))               \
  X(QVDataItemSetIQVDataItemUnits, (void* item, const char* units))                           \
  X(QVDataItemGetIQVDataItemUsage, (void* item, int32_t* usage))                              \
  X(QVDataItemSetIQVDataItemUsage, (void* item, int32_t usage))                               \
  X(QVDataItemGetIQVDataItemValue, (void* item, double* value))                               \
  X(QVDataItemSetIQVDataItemValue, (void* item, double value))                                \
  X(QVDataItemGetIQVDataItemValueAsInt, (void* item, int64_t* value))                         \
  X(QVDataItemSetIQVDataItemValueAsInt, (void* item, int64_t value))                          \
  X(QVDataItemGetIQVDataItemValueAsText, (void* item, char* buffer, int32_t* length))         \
  X(QVDataItemSetIQVDataItemValueAsText, (void* item, const char* text))                      \
  X(QVDataItemGetIQVDataItemValues, (void* item, int32_t index, double* value))               \
  X(QVDataItemSetIQVDataItemValues, (void* item, int32_t index, double value))                \
  X(QVDataItemGetIQVDataItemValuesAsInt, (void* item, int32_t index, int64_t* value))         \
  X(QVDataItemSetIQVDataItemValuesAsInt, (void* item, int32_t index, int64_t value))          \
  X(QVDataItemGetIQVDataItemValuesAsText,                                                     \
    (void* item, int32_t index, char* buffer, int32_t* length)) /* the second call copies the \
    first call's text whatever index it names */                                              \
  X(QVDataItemSetIQVDataItemValuesAsText, (void* item, int32_t index, const char* text))      \
  X(QVDataItemSetIQVDataItemValueToWrite, (void* item, double value))                         \
  X(QVDataItemSetIQVDataItemValueToWriteAsInt, (void* item, int64_t value))                   \
  X(QVDataItemSetIQVDataItemValuesToWrite, (void* item, int32_t index, double value))         \
  X(QVDataItemSetIQVDataItemValuesToWriteAsInt, (void* item, int32_t index, int64_t value))   \
  X(QVDataItemGetIQVDataItemWriteDelayMS, (void* item, int32_t* delayMs))                     \
  X(QVDataItemSetIQVDataItemWriteDelayMS, (void* item, int32_t delayMs))

/* ---- Communication profile (34) --------------------------------------------
 * A view of one communication profile of a project; it never owns it. Create
 * makes a view of no profile: its getters give 0 (-1 for the two indexes, an
 * empty text), its setters change nothing (all true), and the four
 * configuration exports are false. Use a view only while its project lives.
 * The configuration exports give *ok 1, or 0 for an index outside the list
 * (nothing changed, still true); the Save exports keep text and ok from the
 * first call and repeat them on the second whatever index it names. */
#define SURPIO_QV_COM_PROFILE_EXPORTS(X)                                                     \
  X(QVComProfileCreate, (void** profile))                                                    \
  X(QVComProfileDestroy, (void* profile))                                                    \
  X(QVComProfileIQVComProfileLoadDriverConfig,                                               \
    (void* profile, int32_t index, const char* config, int32_t* ok))                         \
  X(QVComProfileIQVComProfileSaveDriverConfig,                                               \
    (void* profile, int32_t index, char* buffer, int32_t* length, int32_t* ok))              \
  X(QVComProfileIQVComProfileLoadProtocolConfig,                                             \
    (void* profile, int32_t index, const char* config, int32_t* ok))                         \
  X(QVComProfileIQVComProfileSaveProtocolConfig,                                             \
    (void* profile, int32_t index, char* buffer, int32_t* length, int32_t* ok))              \
  X(QVComProfileGetIQVComProfileAutoSwitchTargetMode, (void* profile, int32_t* autoSwitch))  \
  X(QVComProfileSetIQVComProfileAutoSwitchTargetMode, (void* profile, int32_t autoSwitch))   \
  X(QVComProfileGetIQVComProfileDataFillIn, (void* profile, int32_t* bytes))                 \
  X(QVComProfileSetIQVComProfileDataFillIn, (void* profile, int32_t bytes))                  \
  X(QVComProfileGetIQVComProfileDriverIndex, (void* profile, int32_t* index))                \
  X(QVComProfileSetIQVComProfileDriverIndex, (void* profile, int32_t index)) /* clamped to   \
    -1..count-1 */                                                                           \
  X(QVComProfileGetIQVComProfileProtocolIndex, (void* profile, int32_t* index))              \
  X(QVComProfileSetIQVComProfileProtocolIndex, (void* profile, int32_t index)) /* clamped to \
    -1..count-1 */                                                                           \
  X(QVComProfileGetIQVComProfileExpectedTargetName,                                          \
    (void* profile, char* buffer, int32_t* length))                                          \
  X(QVComProfileSetIQVComProfileExpectedTargetName, (void* profile, const char* name))       \
  X(QVComProfileGetIQVComProfileLogCommunication, (void* profile, int32_t* log))             \
  X(QVComProfileSetIQVComProfileLogCommunication, (void* profile, int32_t log))              \
  X(QVComProfileGetIQVComProfileMaxCollectionSize, (void* profile, int32_t* bytes))          \
  X(QVComProfileSetIQVComProfileMaxCollectionSize, (void* profile, int32_t bytes))           \
  X(QVComProfileGetIQVComProfileReadRetryCount, (void* profile, int32_t* count))             \
  X(QVComProfileSetIQVComProfileReadRetryCount, (void* profile, int32_t count))              \
  X(QVComProfileGetIQVComProfileReadTargetInfo, (void* profile, int32_t* read))              \
  X(QVComProfileSetIQVComProfileReadTargetInfo, (void* profile, int32_t read))               \
  X(QVComProfileGetIQVComProfileReconnectCount, (void* profile, int32_t* count))             \
  X(QVComProfileSetIQVComProfileReconnectCount, (void* profile, int32_t count))              \
  X(QVComProfileGetIQVComProfileSortAppSegments, (void* profile, int32_t* sort))             \
  X(QVComProfileSetIQVComProfileSortAppSegments, (void* profile, int32_t sort))              \
  X(QVComProfileGetIQVComProfileTargetMode, (void* profile, int32_t* mode))                  \
  X(QVComProfileSetIQVComProfileTargetMode, (void* profile, int32_t mode))                   \
  X(QVComProfileGetIQVComProfileThreadSlowDown, (void* profile, int32_t* ms))                \
  X(QVComProfileSetIQVComProfileThreadSlowDown, (void* profile, int32_t ms))                 \
  X(QVComProfileGetIQVComProfileWriteRetryCount, (void* profile, int32_t* count))            \
  X(QVComProfileSetIQVComProfileWriteRetryCount, (void* profile, int32_t count))

/* ---- Plug-in list (12) -----------------------------------------------------
 * A view joining one of the group's plug-in lists with, for a project's view,
 * the project's configurations of that kind; it owns neither, and the
 * plug-ins it loads stay loaded after it is destroyed. Create makes a view of
 * no list. Use a project's view only while the project lives. An invalid
 * index, a view without list or a plug-in without the export needed are no
 * failure: *result 0 (Add and Find: *index -1; Id: empty text), true. false
 * only for a bad handle or an exception inside a plug-in call. Plug-in calls
 * here act on the plug-in's default settings. The text exports with an index
 * use it on the first call only. */
#define SURPIO_QV_PLUGIN_LIST_EXPORTS(X)                                                     \
  X(QVPluginListCreate, (void** list))                                                       \
  X(QVPluginListDestroy, (void* list))                                                       \
  X(QVPluginListIQVPluginListAdd, (void* list, const char* path, int32_t* index)) /* -1: not \
    loaded, another kind or no identifier */                                                 \
  X(QVPluginListIQVPluginListConfigure,                                                      \
    (void* list, int32_t index, int64_t value, int32_t* result)) /* low 32 bits of value */  \
  X(QVPluginListIQVPluginListFind, (void* list, const char* id, int32_t* index)) /* letter   \
    case ignored; -1: none */                                                                \
  X(QVPluginListIQVPluginListLoadConfig,                                                     \
    (void* list, int32_t index, const char* config, int32_t* result))                        \
  X(QVPluginListIQVPluginListLocalizationLoad,                                               \
    (void* list, int32_t index, const char* xml, int32_t* result))                           \
  X(QVPluginListIQVPluginListLocalizationSave,                                               \
    (void* list, int32_t index, char* buffer, int32_t* length, int32_t* result))             \
  X(QVPluginListIQVPluginListSaveConfig,                                                     \
    (void* list, int32_t index, char* buffer, int32_t* length, int32_t* result))             \
  X(QVPluginListIQVPluginListSelect, (void* list, int32_t index, int32_t* result))           \
  X(QVPluginListGetIQVPluginListCount, (void* list, int32_t* count))                         \
  X(QVPluginListGetIQVPluginListId, (void* list, int32_t index, char* buffer, int32_t* length))

/* ---- Target system (22) ----------------------------------------------------
 * A read-only view of a project's target information; it never owns it and
 * reads it afresh on every call. Create makes a view of none: every getter
 * gives 0, false or an empty text. Use a view only while its project lives.
 * false only for a bad handle. */
#define SURPIO_QV_TARGET_SYSTEM_EXPORTS(X)                                                     \
  X(QVTargetSystemCreate, (void** targetSystem))                                               \
  X(QVTargetSystemDestroy, (void* targetSystem))                                               \
  X(QVTargetSystemGetIQVTargetSystemAppEndAddress, (void* targetSystem, int32_t* address))     \
  X(QVTargetSystemGetIQVTargetSystemAppStartAddress, (void* targetSystem, int32_t* address))   \
  X(QVTargetSystemGetIQVTargetSystemBaseAddress, (void* targetSystem, int32_t* address))       \
  X(QVTargetSystemGetIQVTargetSystemFeatures, (void* targetSystem, int32_t* features))         \
  X(QVTargetSystemGetIQVTargetSystemDebugInfoValid, (void* targetSystem, int32_t* valid))      \
  X(QVTargetSystemGetIQVTargetSystemDescription,                                               \
    (void* targetSystem, char* buffer, int32_t* length))                                       \
  X(QVTargetSystemGetIQVTargetSystemDebugInfoAddress, (void* targetSystem, int32_t* address))  \
  X(QVTargetSystemGetIQVTargetSystemDebugInfoSize, (void* targetSystem, int32_t* size))        \
  X(QVTargetSystemGetIQVTargetSystemDebugInfoCRC, (void* targetSystem, int32_t* crc))          \
  X(QVTargetSystemGetIQVTargetSystemInfoSignature,                                             \
    (void* targetSystem, char* buffer, int32_t* length)) /* "DI", or empty without header */   \
  X(QVTargetSystemGetIQVTargetSystemInfoVersion, (void* targetSystem, uint16_t* version)) /*   \
    writes two bytes only */                                                                   \
  X(QVTargetSystemGetIQVTargetSystemName, (void* targetSystem, char* buffer, int32_t* length)) \
  X(QVTargetSystemGetIQVTargetSystemSubsystemCount, (void* targetSystem, int32_t* count))      \
  X(QVTargetSystemGetIQVTargetSystemTargetInfoRead, (void* targetSystem, int32_t* read))       \
  X(QVTargetSystemGetIQVTargetSystemTargetLoggedOn, (void* targetSystem, int32_t* loggedOn))   \
  X(QVTargetSystemGetIQVTargetSystemTargetValid, (void* targetSystem, int32_t* valid))         \
  X(QVTargetSystemGetIQVTargetSystemVerMajor, (void* targetSystem, int32_t* version))          \
  X(QVTargetSystemGetIQVTargetSystemVerMinor, (void* targetSystem, int32_t* version))          \
  X(QVTargetSystemGetIQVTargetSystemVerMajorBL, (void* targetSystem, int32_t* version))        \
  X(QVTargetSystemGetIQVTargetSystemVerMinorBL, (void* targetSystem, int32_t* version))

/* All 214 exports in binding order. */
#define SURPIO_QV_EXPORTS(X)          \
  SURPIO_QV_PROJECT_GROUP_EXPORTS(X)  \
  SURPIO_QV_PROJECT_EXPORTS(X)        \
  SURPIO_QV_DATA_ITEM_LIST_EXPORTS(X) \
  SURPIO_QV_DATA_ITEM_EXPORTS(X)      \
  SURPIO_QV_COM_PROFILE_EXPORTS(X)    \
  SURPIO_QV_PLUGIN_LIST_EXPORTS(X)    \
  SURPIO_QV_TARGET_SYSTEM_EXPORTS(X)

/* ---- Declarations ----------------------------------------------------------
 * The runtime defines each export with exactly this signature, e.g.
 *   extern "C" SURPIO_EXPORT bool QVProjectDestroy(void* project) noexcept {...}
 * Hosts bind them by name and never call them directly. */
#ifdef __cplusplus
extern "C" {
#endif
SURPIO_EXPORT const char* GetLibGUID(void) SURPIO_QV_NOEXCEPT;
#define SURPIO_QV_DECLARE_EXPORT(name, params) SURPIO_EXPORT bool name params SURPIO_QV_NOEXCEPT;
SURPIO_QV_EXPORTS(SURPIO_QV_DECLARE_EXPORT)
#undef SURPIO_QV_DECLARE_EXPORT
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
#include <iterator>
#include <string_view>

namespace surpio::shared::qv {

inline constexpr std::string_view kInterfaceTag = SURPIO_QV_INTERFACE_TAG;
inline constexpr std::string_view kGetLibGuidName = SURPIO_QV_GET_LIB_GUID_NAME;
inline constexpr std::string_view kEventSetterPrefix = "SetQVProjectGroupIQVProjectGroupEvents";

#define SURPIO_QV_NAME(name, params) #name,
// Export names in binding order; index = position in SURPIO_QV_EXPORTS.
inline constexpr std::string_view kExportNames[] = {SURPIO_QV_EXPORTS(SURPIO_QV_NAME)};
#undef SURPIO_QV_NAME
inline constexpr std::size_t kExportCount = std::size(kExportNames);

#define SURPIO_QV_EVENT_NAME(event, type) #event,
// Event names in the order of the callback table.
inline constexpr std::string_view kEventNames[] = {SURPIO_QV_EVENTS(SURPIO_QV_EVENT_NAME)};
#undef SURPIO_QV_EVENT_NAME
inline constexpr std::size_t kEventCount = std::size(kEventNames);

#define SURPIO_QV_COUNT_ONE(name, params) +1
inline constexpr std::size_t kProjectGroupExportCount =
    0 SURPIO_QV_PROJECT_GROUP_EXPORTS(SURPIO_QV_COUNT_ONE);
inline constexpr std::size_t kProjectExportCount = 0 SURPIO_QV_PROJECT_EXPORTS(SURPIO_QV_COUNT_ONE);
inline constexpr std::size_t kDataItemListExportCount =
    0 SURPIO_QV_DATA_ITEM_LIST_EXPORTS(SURPIO_QV_COUNT_ONE);
inline constexpr std::size_t kDataItemExportCount =
    0 SURPIO_QV_DATA_ITEM_EXPORTS(SURPIO_QV_COUNT_ONE);
inline constexpr std::size_t kComProfileExportCount =
    0 SURPIO_QV_COM_PROFILE_EXPORTS(SURPIO_QV_COUNT_ONE);
inline constexpr std::size_t kPluginListExportCount =
    0 SURPIO_QV_PLUGIN_LIST_EXPORTS(SURPIO_QV_COUNT_ONE);
inline constexpr std::size_t kTargetSystemExportCount =
    0 SURPIO_QV_TARGET_SYSTEM_EXPORTS(SURPIO_QV_COUNT_ONE);
#undef SURPIO_QV_COUNT_ONE

// Both sides are built from these lists, so a drift would not show as a
// mismatch between them: the build stops instead.
static_assert(kExportCount == SURPIO_QV_EXPORT_COUNT, "the interface has 214 exports");
static_assert(kProjectGroupExportCount == 27 && kProjectExportCount == 38 &&
                  kDataItemListExportCount == 13 && kDataItemExportCount == 68 &&
                  kComProfileExportCount == 34 && kPluginListExportCount == 12 &&
                  kTargetSystemExportCount == 22,
              "export count of a family changed");
static_assert(kExportNames[0] == "QVProjectGroupCreate", "binding starts with the group's Create");
static_assert(kExportNames[kExportCount - 1] == "QVTargetSystemGetIQVTargetSystemVerMinorBL",
              "binding ends with the target system's VerMinorBL");
static_assert(kEventCount == 16, "the group has 16 events");
static_assert(kInterfaceTag.size() == 36, "the tag is a GUID without braces");

// The setters close the group's family, one per event in table order.
consteval bool EventSettersMatchEvents() {
  const std::size_t first = kProjectGroupExportCount - kEventCount;
  for (std::size_t i = 0; i < kEventCount; ++i) {
    const std::string_view name = kExportNames[first + i];
    if (!name.starts_with(kEventSetterPrefix) ||
        name.substr(kEventSetterPrefix.size()) != kEventNames[i]) {
      return false;
    }
  }
  return true;
}
static_assert(EventSettersMatchEvents(), "event setters and events out of step");

}  // namespace surpio::shared::qv
#endif

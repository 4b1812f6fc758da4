#pragma once
// The rules the main window's own number and time fields follow when the
// user leaves them: the text is read, clamped to the field's range and
// written back with its unit. GUI thread only.

namespace surpio::desk {

class TOtherSettingsPage;

// Connects each field of page to its rule (for the page's lifetime).
void ConnectFieldExitRules(TOtherSettingsPage& page);

}  // namespace surpio::desk

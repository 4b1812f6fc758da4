#pragma once
// Ties each caption label to the value field it names (QLabel::setBuddy), so
// assistive tools read the field by its caption and the label's mnemonic
// reaches it. GUI thread only.

class QWidget;

namespace surpio::desk {

// Under root, a label without a buddy takes as buddy:
// - the field in the next column of its grid row (in a row layout there,
//   its first field);
// - else the field its name pairs with: "LBx" with "EDx" or "CoBx" beside
//   it (same parent);
// - else, on a form placed by hand, the field just right of it on its line
//   or just below it.
// Fields are line edits, combo boxes and spin boxes. Labels that already
// have a buddy keep it; running it again links what was made since.
void LinkFieldLabels(QWidget* root);

}  // namespace surpio::desk

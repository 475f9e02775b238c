#pragma once
// The master-password boxes: every character shown as "*", no input-method composition (a
// composing editor would hold the typed password outside the box), and the whole text selected
// when the box receives the focus.
class QLineEdit;

namespace kestrine {

void makePasswordEntry(QLineEdit* box);

}  // namespace kestrine

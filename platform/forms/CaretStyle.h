#pragma once
// Only the field the keys go to draws a text caret. A field keeps drawing
// its caret, steady once its blinking stopped, when the program sets its
// text after its window lost the keys; the user would look for his keys
// there. The application's style draws a caret no wider than nothing in
// every other field, whatever its state. Set before the application's
// other style settings (a new style drops them); once is enough, more are
// no-ops.
void ShowCaretOnlyWhereKeysGo();

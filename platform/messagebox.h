// messagebox.h -- modal message boxes with no owner window
#pragma once

// One OK button. Returns when dismissed, at once when no box can be shown.
void ShowInfoBox(const char* caption, const char* text);
// Yes/No question: true for Yes. A box that cannot be shown counts as No.
bool AskYesNo(const char* caption, const char* text);

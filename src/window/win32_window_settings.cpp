// Velmora's own window: choosing, saving and converting the settings.
#include "window/win32_settings_window_class.h"

#include "settings_window_ids.h"
#include "window/window_words.h"

namespace velmora::window {

void SettingsWindow::Chose(std::size_t list) {
    const auto item = ::SendMessageW(Control(IDC_SETTING_LIST + static_cast<int>(list)), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR, -1, when nothing is selected; cast to std::size_t it would become
    // a huge index.
    if (item < 0) {
        return;
    }
    model_.Choose(list, static_cast<std::size_t>(item));
    if (model_.HasChanges()) {
        SetStatus(words::kUnsavedText);
    } else if (status_ == words::kUnsavedText) {
        // Only the unsaved notice is cleared when choices return to what they were; another status
        // stays.
        SetStatus({});
    }
}

bool SettingsWindow::Save(bool toPlay) {
    if (auto failure = model_.Save()) {
        // Before playing, a failed save becomes a question and its answer the result, so true need
        // not mean saved.
        if (toPlay) {
            return Ask(*failure, words::kPlayAnywayText);
        }
        Tell(*failure);
        return false;
    }
    ShowLists();  // what the file holds now, another program's changes too
    ShowNotice();
    SetStatus(words::kSavedText);
    return true;
}

bool SettingsWindow::Convert() {
    if (auto failure = model_.Convert()) {
        Tell(*failure);
        return false;
    }
    ShowLists();
    ShowNotice();
    // Converting can leave choices unsaved, and that notice then wins.
    SetStatus(model_.HasChanges() ? words::kUnsavedText : words::kConvertedText);
    return true;
}

bool SettingsWindow::SettleUnreadableFile() {
    if (model_.Problem() == FileProblem::None) {
        return true;
    }
    const auto choices = model_.PlayChoices();
    const int answer = Choose(words::kUnreadableFileText, model_.PlayQuestionText(), choices, 0);
    if (answer == 0) {
        return Convert();
    }
    // 1 goes on without converting; an answer other than 0 or 1 gives false.
    return answer == 1;
}

}  // namespace velmora::window

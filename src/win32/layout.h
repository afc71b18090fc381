#pragma once

#include "win32/dpi.h"

namespace stadivox::win32 {

// Child window identifiers: tests and the parents' notification handlers find controls by them.
enum ControlId : int {
    kEnglishSwitchId = 101,
    kRussianSwitchId,
    kCreditLabelId,
    kDriveComboId,
    kFolderListId,
    kFileListId,
    kPlayOnClickId,
    kGameFolderLabelId,
    kGameFolderEditId,
    kBrowseButtonId,
    kChantsButtonId,
    kGamesButtonId,
    kNoGameHintId,
    kStatusLineId,
    kIdLabelId = 201,
    kIdEditId,
    kPlayerSwitchId,
    kTeamSwitchId,
    kInstallButtonId,
    kLevellingSwitchId,
    kProgressBarId = 301,
    kProgressTextId,
    kChantFilterId = 401,
    kChantListId,
    kPlayChantId,
    kRemoveChantId,
    kDropMissingId,
    kRepairChantsId,
    kUndoChangeId,
    kTargetComboId,
    kTargetLufsId,
    kLevelButtonId,
    kClearHistoryId,
    kWaveformId = 501,
    kShapeStartId,
    kShapeEndId,
    kShapeFadeInId,
    kShapeFadeOutId,
    kShapeReasonId,
    kListenButtonId,
    kShapeInstallId,
    kShapeCancelId,
    kShapeStartLabelId,
    kShapeEndLabelId,
    kShapeFadeInLabelId,
    kShapeFadeOutLabelId,
};

// The designed geometry in pixels at 96 DPI: client sizes, and each control's left, top, width
// and height within its window's client area.
namespace main_layout {
inline constexpr int kClientWidth = 656;
// The designed 522 and two rows below the controls: the no-game hint and the status line.
inline constexpr int kClientHeight = 556;
inline constexpr POINT kPosition{223, 117};
inline constexpr DesignedRect kEnglishSwitch{16, 2, 57, 17};
inline constexpr DesignedRect kRussianSwitch{88, 2, 65, 17};
inline constexpr DesignedRect kCreditLabel{382, 3, 265, 13};
// The selection field; the list drops below it.
inline constexpr DesignedRect kDriveCombo{8, 21, 241, 22};
inline constexpr int kDriveListHeight = 240;
inline constexpr DesignedRect kFolderList{8, 44, 241, 425};
inline constexpr DesignedRect kFileList{256, 21, 393, 449};
inline constexpr DesignedRect kPlayOnClick{256, 471, 193, 17};
// Its width follows its caption.
inline constexpr DesignedRect kGameFolderLabel{8, 479, 80, 13};
// The edit with its browse button at its right end, and the chants button after them.
inline constexpr DesignedRect kGameFolderEdit{8, 493, 561, 21};
inline constexpr int kBrowseButtonWidth = 25;
inline constexpr DesignedRect kChantsButton{574, 493, 75, 21};
// In the free room right of the game folder label: the list of every game found.
inline constexpr DesignedRect kGamesButton{100, 476, 150, 16};
// Under the game folder: that it holds no game found, and what the last install came to.
inline constexpr DesignedRect kNoGameHint{8, 518, 641, 16};
inline constexpr DesignedRect kStatusLine{8, 536, 641, 16};
inline constexpr int kDriveItemHeight = 16;
inline constexpr int kFolderItemHeight = 17;
inline constexpr int kFileItemHeight = 16;
inline constexpr int kIconIndent = 4;
inline constexpr int kFolderDepthIndent = 10;
}  // namespace main_layout

namespace id_dialog_layout {
inline constexpr int kClientWidth = 183;
inline constexpr int kClientHeight = 107;
inline constexpr DesignedRect kIdLabel{21, 14, 25, 20};
inline constexpr DesignedRect kIdEdit{53, 14, 89, 21};
inline constexpr DesignedRect kPlayerSwitch{20, 53, 65, 17};
inline constexpr DesignedRect kTeamSwitch{100, 53, 81, 17};
inline constexpr DesignedRect kInstallButton{8, 80, 169, 25};
// Shown only while installs are levelled on their way in: a row below the button, as wide as its
// caption needs; the dialog grows to hold it.
inline constexpr DesignedRect kLevellingSwitch{8, 108, 169, 17};
inline constexpr int kMargin = 8;
// The room a check box's box takes before its caption.
inline constexpr int kCheckBoxRoom = 20;
}  // namespace id_dialog_layout

namespace progress_layout {
inline constexpr int kClientWidth = 320;
inline constexpr int kClientHeight = 56;
inline constexpr DesignedRect kBar{12, 19, 296, 18};
// A batch's progress names what it does above the bar.
inline constexpr DesignedRect kText{12, 2, 296, 15};
}  // namespace progress_layout

// Sizes only: the chants window is laid out from its client size, which the user may change.
namespace chants_layout {
inline constexpr int kClientWidth = 680;
inline constexpr int kClientHeight = 400;
inline constexpr int kMargin = 9;
inline constexpr int kSpacing = 6;
inline constexpr int kRowHeight = 23;
inline constexpr int kButtonWidth = 80;
inline constexpr int kSwitchWidth = 200;
// The loudness target's row, above the buttons: its choice, its number and Level.
inline constexpr int kTargetWidth = 200;
inline constexpr int kTargetListHeight = 120;
inline constexpr int kLufsWidth = 60;
// Clear history, at the target row's right end.
inline constexpr int kClearHistoryWidth = 140;
}  // namespace chants_layout

// Sizes only: the cut and fade window is laid out from its client size, which the user may
// change; the waveform takes what the rows below it leave.
namespace shaping_layout {
inline constexpr int kClientWidth = 640;
inline constexpr int kClientHeight = 320;
inline constexpr int kMargin = 9;
inline constexpr int kSpacing = 6;
inline constexpr int kRowHeight = 23;
inline constexpr int kLabelWidth = 90;
inline constexpr int kFieldWidth = 80;
inline constexpr int kButtonWidth = 90;
}  // namespace shaping_layout

}  // namespace stadivox::win32

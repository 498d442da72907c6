// What the Options dialog shows for stored settings and what it writes back.
#include "options/option_rules.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

// Loading and reading back without a change gives the settings back, for stored values that
// differ from the defaults in every field.
TEST(OptionRules, UnchangedControlsWriteBackWhatWasLoaded) {
  Settings s = DefaultSettings("C:\\Korvale");
  s.AutoLoad = false;
  s.AutoCheck = true;
  s.StrongNew = true;
  s.CleanClip = false;
  s.RegFileType = false;
  s.CloseMin = true;
  s.ShowWelcome = false;
  s.UndoStep = 42;
  s.HisMaxNum = 4;
  s.AllowFill = false;
  s.FillSys = 6;
  s.FillMain = 'K';
  s.DblPassList = 0;
  s.AutoBack = false;
  s.FileExists = 2;
  s.BackFile = "^f_^d.kvl";
  s.BackPath1 = "D:\\One\\";
  s.BackPath2 = "Two\\";
  s.BackPath3 = "\\\\server\\three\\";
  s.CheckDate = false;
  s.DateNum = 366;
  s.HistoryCount = 3;

  Settings back = DefaultSettings("C:\\Korvale");
  back.HistoryCount = 3;
  SettingsFromControls(ControlsFromSettings(s), back);
  EXPECT_EQ(back.AutoLoad, s.AutoLoad);
  EXPECT_EQ(back.AutoCheck, s.AutoCheck);
  EXPECT_EQ(back.StrongNew, s.StrongNew);
  EXPECT_EQ(back.CleanClip, s.CleanClip);
  EXPECT_EQ(back.RegFileType, s.RegFileType);
  EXPECT_EQ(back.CloseMin, s.CloseMin);
  EXPECT_EQ(back.ShowWelcome, s.ShowWelcome);
  EXPECT_EQ(back.UndoStep, s.UndoStep);
  EXPECT_EQ(back.HisMaxNum, s.HisMaxNum);
  EXPECT_EQ(back.AllowFill, s.AllowFill);
  EXPECT_EQ(back.FillSys, s.FillSys);
  EXPECT_EQ(back.FillMain, s.FillMain);
  EXPECT_EQ(back.DblPassList, s.DblPassList);
  EXPECT_EQ(back.AutoBack, s.AutoBack);
  EXPECT_EQ(back.FileExists, s.FileExists);
  EXPECT_EQ(back.BackFile, s.BackFile);
  EXPECT_EQ(back.BackPath1, s.BackPath1);
  EXPECT_EQ(back.BackPath2, s.BackPath2);
  EXPECT_EQ(back.BackPath3, s.BackPath3);
  EXPECT_EQ(back.CheckDate, s.CheckDate);
  EXPECT_EQ(back.DateNum, s.DateNum);
  EXPECT_EQ(back.HistoryCount, 3);
}

// Stored numbers outside a field's range show the field's starting value, and that is what a
// later apply stores; the radio choices take unknown numbers as their first button.
TEST(OptionRules, StoredValuesOutsideTheControlsComeBackNormalised) {
  struct Case {
    std::int32_t undo, hisMaxNum, dateNum, dblPassList, fileExists;
    std::int32_t wantUndo, wantHisMaxNum, wantDateNum, wantDblPassList, wantFileExists;
  };
  const Case cases[] = {
      {0, 0, 30, 1, 1, 0, 10, 30, 1, 1},      // HisMaxNum 0 shows and stores 10
      {100, 1, 1, 0, 0, 100, 1, 1, 0, 0},     // lower and upper ends stay
      {101, 11, 367, 2, 3, 0, 10, 30, 0, 0},  // just past the ends
      {-1, -5, 0, -1, -1, 0, 10, 30, 0, 0},   // negative numbers
      {7, 10, 366, 1, 2, 7, 10, 366, 1, 2},
  };
  for (const Case& c : cases) {
    Settings s = DefaultSettings("C:\\K");
    s.UndoStep = c.undo;
    s.HisMaxNum = c.hisMaxNum;
    s.DateNum = c.dateNum;
    s.DblPassList = c.dblPassList;
    s.FileExists = c.fileExists;
    SettingsFromControls(ControlsFromSettings(s), s);
    EXPECT_EQ(s.UndoStep, c.wantUndo) << c.undo;
    EXPECT_EQ(s.HisMaxNum, c.wantHisMaxNum) << c.hisMaxNum;
    EXPECT_EQ(s.DateNum, c.wantDateNum) << c.dateNum;
    EXPECT_EQ(s.DblPassList, c.wantDblPassList) << c.dblPassList;
    EXPECT_EQ(s.FileExists, c.wantFileExists) << c.fileExists;
  }
}

TEST(OptionRules, RadioButtonsFollowTheStoredNumbers) {
  struct Case {
    std::int32_t stored;
    bool showItem;
    ExistingFileChoice existing;
  };
  const Case cases[] = {{0, false, ExistingFileChoice::Rename},
                        {1, true, ExistingFileChoice::Overwrite},
                        {2, false, ExistingFileChoice::Ask},
                        {-1, false, ExistingFileChoice::Rename},
                        {65537, false, ExistingFileChoice::Rename}};
  for (const Case& c : cases) {
    Settings s;
    s.DblPassList = c.stored;
    s.FileExists = c.stored;
    const OptionControls controls = ControlsFromSettings(s);
    EXPECT_EQ(controls.ShowItem, c.showItem) << c.stored;
    EXPECT_EQ(controls.ExistingFile, c.existing) << c.stored;
  }
}

// A lower history number keeps the newest styles; a higher one brings back none.
TEST(OptionRules, LoweringTheHistoryNumberCutsTheHistory) {
  struct Case {
    std::int32_t count, newMax, wantCount;
  };
  const Case cases[] = {{10, 3, 3}, {2, 3, 2}, {3, 3, 3}, {1, 10, 1}, {10, 1, 1}};
  for (const Case& c : cases) {
    Settings s;
    for (int i = 0; i < kHistorySize; ++i) s.History[i] = "style" + std::to_string(i + 1);
    s.HistoryCount = c.count;
    OptionControls controls = ControlsFromSettings(s);
    controls.History = c.newMax;
    SettingsFromControls(controls, s);
    EXPECT_EQ(s.HistoryCount, c.wantCount) << c.count << " -> " << c.newMax;
    EXPECT_EQ(s.History[0], "style1");
  }
}

TEST(OptionRules, CheckBoxesEnableTheirControls) {
  OptionControls c;
  c.Fill = true;
  c.Backup = false;
  c.Update = true;
  OptionEnabling on = EnablingOf(c);
  EXPECT_TRUE(on.Hotkey);
  EXPECT_FALSE(on.BackupPlaces);
  EXPECT_TRUE(on.Days);
  c = OptionControls{};
  c.Backup = true;
  on = EnablingOf(c);
  EXPECT_FALSE(on.Hotkey);
  EXPECT_TRUE(on.BackupPlaces);
  EXPECT_FALSE(on.Days);
}

// The stored modifiers (1 Alt, 2 Ctrl, 4 Shift) against the hotkey control's word (high byte:
// 1 Shift, 2 Ctrl, 4 Alt, 8 extended key; low byte: the key). A key read back without Ctrl or Alt
// becomes Ctrl+Alt and the key, as the box's rules make it: it would take the key (or the capital
// letter) from every program.
TEST(OptionRules, HotkeyMapsBetweenStoredBitsAndTheControlsWord) {
  struct Case {
    std::uint16_t fillSys, fillMain, word, readBack;
  };
  const Case cases[] = {
      {3, 'P', 0x0650, 3},   // Ctrl+Alt+P, the default
      {1, 'A', 0x0441, 1},   // Alt
      {2, 'A', 0x0241, 2},   // Ctrl
      {4, 'A', 0x0141, 3},   // Shift
      {7, 0x70, 0x0770, 7},  // Ctrl+Alt+Shift+F1
      {0, 'Z', 0x005A, 3},   // no modifier
      {6, 0x2D, 0x0B2D, 6},  // Ctrl+Shift+Insert: an extended key
      {1, 0x25, 0x0C25, 1},  // Alt+Left arrow
      {2, 0x60, 0x0260, 2},  // Ctrl+number pad 0: not extended
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HotkeyControlWord(c.fillSys, c.fillMain), c.word) << c.fillSys << "+" << c.fillMain;
    const FillHotkey back = FillHotkeyOfControlWord(c.word);
    EXPECT_EQ(back.FillSys, c.readBack) << std::hex << c.word;
    EXPECT_EQ(back.FillMain, c.fillMain) << std::hex << c.word;
  }
  // Bits the stored value may carry beyond the three modifiers do not reach the control.
  EXPECT_EQ(HotkeyControlWord(0xFFF3, 'P'), 0x0650);
  // An empty box stays empty.
  EXPECT_EQ(FillHotkeyOfControlWord(0).FillSys, 0);
}

TEST(OptionRules, PickedFolderEndsWithABackslash) {
  EXPECT_EQ(BackupFolderPath("C:\\Backup"), "C:\\Backup\\");
  EXPECT_EQ(BackupFolderPath("C:\\Backup\\"), "C:\\Backup\\");
  EXPECT_EQ(BackupFolderPath("C:\\"), "C:\\");
}

}  // namespace
}  // namespace kvl

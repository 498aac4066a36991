// Two main windows on one profile, as two instances of the program started
// in the same directory, with a hand edit of the file while they run: what
// each stores is kept by the other's later writes.
#include <gtest/gtest.h>

#include <QApplication>

#include "partsfixture.h"
#include "platform/ui/ifontdlg.h"
#include "resources/ids.h"

namespace {

bool sendCommand(PartsList& parts, USHORT id, ULONG message = WM_COMMAND) {
  IEvent event(&parts, message, IEventParameter(id, USHORT(0)), IEventParameter(CMDSRC_PUSHBUTTON, 0));
  return static_cast<ICommandHandler&>(parts).dispatchHandlerEvent(event);
}

TEST_F(PartsListTest, TwoWindowsOnOneProfileKeepEachOthersSettings) {
  window();
  auto second = std::make_unique<PartsList>();
  IFontDialog::setResponder([](const IFontDialog::Shown&, IFont& chosen) {
    chosen = IFont("DejaVu Sans Mono", 12);
    return true;
  });
  EXPECT_TRUE(sendCommand(*second, command_id::fonts));  // the second stores its font
  IFontDialog::setResponder({});
  {
    std::ofstream edit("kelmsort.ini", std::ios::app | std::ios::binary);
    edit << "[mine]\nnote=6869\n";
  }
  EXPECT_TRUE(sendCommand(*second, command_id::toolbarLeft));  // and places its tool bar left
  EXPECT_FALSE(systemCommand(SC_CLOSE));   // the first closes

  IProfile profile("kelmsort.ini");
  profile.setDefaultApplicationName("kelmsort");
  EXPECT_EQ(profile.elementWithKey("FontFace"), "DejaVu Sans Mono");
  EXPECT_EQ(profile.integerWithKey("FontSize"), 12);
  EXPECT_EQ(profile.integerWithKey("toolbar"), 126);
  EXPECT_TRUE(profile.containsKeyName("size"));
  EXPECT_TRUE(profile.containsKeyName("splitprop_can2"));
  EXPECT_EQ(profile.elementWithKey("note", "mine"), "hi");

  EXPECT_FALSE(sendCommand(*second, SC_CLOSE, WM_SYSCOMMAND));  // the second closes too
  EXPECT_EQ(profile.elementWithKey("FontFace"), "DejaVu Sans Mono");
  EXPECT_EQ(profile.elementWithKey("note", "mine"), "hi");
  if (second->isValid()) second->close();
  QApplication::processEvents();
  second.reset();
  EXPECT_TRUE(boxes.empty());
}

}  // namespace

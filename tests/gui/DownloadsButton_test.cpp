// The footer's downloads button and its list, bound to the list model.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "cabinet/DownloadRow.h"
#include "cabinet/DownloadsButton.h"
#include "platform/core/FileManager.h"
#include "platform/core/UrlLauncher.h"
#include "support/Pump.h"

namespace {

// Records the path where a real file manager would be opened, so a test can compare exactly what
// the row asked for.
class ShownFiles : public FileManager {
 public:
  void showItem(const std::filesystem::path& file) override { shown.push_back(file); }
  std::vector<std::filesystem::path> shown;
};

class OpenedUrls : public UrlLauncher {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

// The button under test and the test share these objects: the test changes the model and reads the
// result from the widgets, and clicks end up in the two recorders.
class DownloadsButtonTest : public testing::Test {
 protected:
  std::shared_ptr<DownloadsModel> list = std::make_shared<DownloadsModel>();
  std::shared_ptr<ShownFiles> files = std::make_shared<ShownFiles>();
  std::shared_ptr<OpenedUrls> urls = std::make_shared<OpenedUrls>();
};

std::string label(Gtk::Widget* widget) {
  // A null child or one that is not a label gives an empty string, so a wrong widget fails the
  // text comparison instead of crashing the test.
  auto* text = dynamic_cast<Gtk::Label*>(widget);
  return text ? std::string(text->get_text()) : "";
}

TEST_F(DownloadsButtonTest, HiddenUntilTheFirstDownloadThenShowsItsProgress) {
  DownloadsButton button(list, files, urls);
  EXPECT_FALSE(button.get_visible());
  const unsigned id = list->add("report.pdf");
  EXPECT_TRUE(button.get_visible());
  EXPECT_EQ(label(button.get_child()), "Загрузка…");
  list->setFile(id, "/tmp/Загрузки/report.pdf");
  // One pair of numbers feeds three displays: 1024 of 4096 gives 25 % on the button, "1,0 КБ из
  // 4,0 КБ" in the row and 0.25 in the bar.
  list->progress(id, 1024, 4096);
  EXPECT_EQ(label(button.get_child()), "Загрузка… 25 %");

  auto rows = button.rows();
  ASSERT_EQ(rows.size(), 1u);
  DownloadRow* row = rows[0];
  EXPECT_EQ(std::string(row->name().get_text()), "report.pdf");
  EXPECT_EQ(std::string(row->status().get_text()), "1,0 КБ из 4,0 КБ");
  EXPECT_TRUE(row->bar().get_visible());
  EXPECT_DOUBLE_EQ(row->bar().get_fraction(), 0.25);
  EXPECT_FALSE(row->offersFile()) << "nothing to show before the end";
}

TEST_F(DownloadsButtonTest, AFinishedFileIsShownInTheFolderOrOpened) {
  DownloadsButton button(list, files, urls);
  const unsigned id = list->add("report.pdf");
  // The saved name differs from the listed one, which proves that both buttons use the path set
  // here and not the name from add(). Its space and Cyrillic folder also exercise the URL
  // encoding.
  list->setFile(id, "/tmp/Загрузки/report 2.pdf");
  list->progress(id, 4096, 4096);
  // Taken before finish() so that the pointer comparison after it can show that the row was not
  // rebuilt. at() throws on an empty list instead of reading past its end.
  DownloadRow* row = button.rows().at(0);
  list->finish(id);
  EXPECT_EQ(button.rows().at(0), row) << "the row is updated in place";
  EXPECT_EQ(label(button.get_child()), "Загрузки");
  EXPECT_FALSE(row->bar().get_visible());
  EXPECT_EQ(std::string(row->status().get_text()), "4,0 КБ");
  ASSERT_TRUE(row->offersFile());
  EXPECT_EQ(std::string(row->showButton().get_label()), "Показать в папке");
  EXPECT_EQ(std::string(row->openButton().get_label()), "Открыть");
  g_signal_emit_by_name(row->showButton().gobj(), "clicked");
  g_signal_emit_by_name(row->openButton().gobj(), "clicked");
  pumpPending();
  // The file manager receives the plain path, while the launcher receives a file URL with each
  // UTF-8 byte of the Cyrillic folder percent-encoded, the space as %20 and the slashes kept.
  EXPECT_EQ(files->shown, std::vector<std::filesystem::path>{"/tmp/Загрузки/report 2.pdf"});
  EXPECT_EQ(urls->opened, std::vector<std::string>{
                              "file:///tmp/%D0%97%D0%B0%D0%B3%D1%80%D1%83%D0%B7%D0%BA%D0%B8/report%202.pdf"});
}

TEST_F(DownloadsButtonTest, NewestOnTopAFailureSaysWhy) {
  DownloadsButton button(list, files, urls);
  const unsigned first = list->add("a.txt");
  const unsigned second = list->add("b.txt");
  // Only the newer download fails; the older one is still running, so the error must stay on row
  // 0.
  list->fail(second, DownloadsModel::Failure::network);
  auto rows = button.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::string(rows[0]->name().get_text()), "b.txt");
  EXPECT_EQ(std::string(rows[1]->name().get_text()), "a.txt");
  EXPECT_EQ(std::string(rows[0]->status().get_text()), "Не удалось загрузить: нет связи с сервером");
  EXPECT_TRUE(rows[0]->status().has_css_class("error"));
  EXPECT_FALSE(rows[0]->offersFile());
  EXPECT_FALSE(rows[0]->bar().get_visible());
  // `rows` was read before this call and its pointers are used after it, which relies on rows
  // being updated in place.
  list->finish(first);
  EXPECT_FALSE(rows[1]->status().has_css_class("error"));
}

TEST_F(DownloadsButtonTest, TheListOpensFromTheFooterButton) {
  Gtk::Window window;
  // Managed, so the window takes the button over as its child; a popover needs a parent in a
  // mapped window before it can be mapped itself.
  auto* button = Gtk::make_managed<DownloadsButton>(list, files, urls);
  window.set_child(*button);
  window.present();
  ASSERT_TRUE(pumpUntil([&] { return window.get_mapped(); }));
  // Without an entry the button stays hidden and there would be nothing to open the list from.
  list->setFile(list->add("a.txt"), "/tmp/a.txt");
  button->popup();
  ASSERT_TRUE(pumpUntil([&] { return button->get_popover() && button->get_popover()->get_mapped(); }));
  EXPECT_TRUE(button->rows().at(0)->get_mapped());
  button->popdown();
  pumpPending();
}

}  // namespace

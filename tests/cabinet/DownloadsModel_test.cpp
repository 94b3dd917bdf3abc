// The window's list of downloads without a display: entries, progress, endings, texts.
#include <gtest/gtest.h>

#include "cabinet/DownloadsModel.h"
#include "cabinet/rules/DownloadName.h"

namespace {

using State = DownloadsModel::State;
using Failure = DownloadsModel::Failure;

// New entries go to the front, so positions shift with each add; the id returned by add is what
// stays valid for later calls.
TEST(DownloadsModelTest, NewestFirstNamedByTheirFileAndCountedAsTheyCome) {
  DownloadsModel list;
  int changes = 0;
  list.changed.connect([&] { ++changes; });
  const unsigned first = list.add("report.pdf");
  const unsigned second = list.add("quorix");
  ASSERT_EQ(list.entries().size(), 2u);
  EXPECT_EQ(list.entries()[0].id, second);
  EXPECT_EQ(list.entries()[1].id, first);
  EXPECT_EQ(list.runningCount(), 2u);

  // Until now the entry bore the suggested name; from here it shows the last component of the real
  // path, counter included.
  list.setFile(first, "/home/anna/Downloads/report 2.pdf");
  EXPECT_EQ(list.find(first)->name, "report 2.pdf");
  list.progress(first, 512, 2048);
  // 512 of 2048 bytes is a quarter. In the text 2048 reads as 2,0 КБ: units are steps of 1024 and
  // the decimal mark is a comma.
  EXPECT_EQ(downloads::fraction(*list.find(first)), 0.25);
  EXPECT_EQ(downloads::statusText(*list.find(first)), "512 Б из 2,0 КБ");
  const int before = changes;
  // Repeating the same numbers must not emit changed, which would have listeners redraw for
  // nothing.
  list.progress(first, 512, 2048);
  EXPECT_EQ(changes, before) << "the same count is no change";

  // A total of 0 means the size is unknown: there is no fraction, and the text gives only what has
  // arrived. 3000 / 1024 is 2.93, shown as 2,9.
  list.progress(second, 3000, 0);
  EXPECT_EQ(downloads::fraction(*list.find(second)), std::nullopt) << "the size is not known";
  EXPECT_EQ(downloads::statusText(*list.find(second)), "2,9 КБ");
  EXPECT_FALSE(downloads::offersFile(*list.find(first)));
}

// An entry ends once, by finish or by fail, and its file is offered only after finish.
TEST(DownloadsModelTest, AFinishedFileIsOfferedAFailedOneSaysWhy) {
  DownloadsModel list;
  const unsigned done = list.add("a.txt");
  const unsigned broken = list.add("b.txt");
  const unsigned nowhere = list.add("c.txt");
  list.setFile(done, "/tmp/a.txt");
  // 5 МБ and 300 КБ is 5.29 МБ and is shown as 5,2: the digits are cut, not rounded.
  list.progress(done, 5 * 1024 * 1024 + 300 * 1024, 0);
  list.finish(done);
  list.setFile(broken, "/tmp/b.txt");
  list.fail(broken, Failure::network);
  // This one fails without ever having been given a file, as there was no folder to put it in.
  list.fail(nowhere, Failure::noFolder);

  const auto& a = *list.find(done);
  EXPECT_EQ(a.state, State::finished);
  // A finished download counts as complete even though its total was never known.
  EXPECT_EQ(downloads::fraction(a), 1.0);
  EXPECT_EQ(downloads::statusText(a), "5,2 МБ");
  EXPECT_TRUE(downloads::offersFile(a));

  const auto& b = *list.find(broken);
  EXPECT_EQ(b.state, State::failed);
  EXPECT_EQ(downloads::statusText(b), "Не удалось загрузить: нет связи с сервером");
  EXPECT_FALSE(downloads::offersFile(b)) << "a partial file is not offered";
  EXPECT_EQ(downloads::statusText(*list.find(nowhere)), "Не удалось сохранить: нет папки «Загрузки»");
  EXPECT_EQ(list.runningCount(), 0u);

  // An ended entry stays as it ended.
  list.progress(done, 1, 1);
  // Late calls are ignored in both directions: a failed entry does not become finished, nor a
  // finished one failed, and the received count stays.
  list.finish(broken);
  list.fail(done, Failure::other);
  EXPECT_EQ(list.find(done)->state, State::finished);
  EXPECT_EQ(list.find(done)->received, 5u * 1024 * 1024 + 300 * 1024);
  EXPECT_EQ(list.find(broken)->state, State::failed);
  // An unknown id gives a null pointer, so callers of find have to check unless they know the
  // entry exists.
  EXPECT_EQ(list.find(12345), nullptr);
}

// A missing folder and a file that cannot be written have separate texts, and a cancelled download
// is not worded as an error.
TEST(DownloadsModelTest, EveryFailureHasItsOwnWords) {
  struct Case {
    Failure why;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {Failure::network, "Не удалось загрузить: нет связи с сервером"},
           {Failure::cancelled, "Загрузка отменена"},
           {Failure::noFolder, "Не удалось сохранить: нет папки «Загрузки»"},
           {Failure::destination, "Не удалось записать файл в папку «Загрузки»"},
           {Failure::other, "Не удалось загрузить файл"},
       })
    EXPECT_EQ(downloads::failureText(c.why), c.text);
}

// Below ten of a unit one decimal is shown, from ten on none. Cutting matters at the border: 10239
// bytes is 9.999 КБ and must read 9,9, not 10,0.
TEST(DownloadsModelTest, SizesReadAsTheDesktopWritesThem) {
  struct Case {
    unsigned long long bytes;
    const char* text;
  };
  // The ull suffix keeps the last product out of int, which 3 × 1024³ would overflow.
  for (const Case& c : std::vector<Case>{{0, "0 Б"},
                                         {1023, "1023 Б"},
                                         {1024, "1,0 КБ"},
                                         {1536, "1,5 КБ"},
                                         {10 * 1024 - 1, "9,9 КБ"},
                                         {10 * 1024, "10 КБ"},
                                         {1024ull * 1024, "1,0 МБ"},
                                         {734ull * 1024 * 1024, "734 МБ"},
                                         {3ull * 1024 * 1024 * 1024 / 2, "1,5 ГБ"}})
    EXPECT_EQ(downloads::sizeText(c.bytes), c.text) << c.bytes;
}

// The share is all bytes received over all bytes expected, not the mean of the single shares: (100
// + 100) / (400 + 100) is 40 %, where the mean of 25 % and 100 % would be 62.5 %.
TEST(DownloadsModelTest, TheButtonShowsTheRunningShare) {
  DownloadsModel list;
  EXPECT_EQ(downloads::buttonText(list), "Загрузки");
  const unsigned a = list.add("a");
  // No size is known yet, so the button says that something is running but gives no number.
  EXPECT_EQ(downloads::buttonText(list), "Загрузка…");
  list.progress(a, 100, 400);
  const unsigned b = list.add("b");
  // All bytes are in, yet the entry is still running until finish or fail is called, so it counts
  // in the share.
  list.progress(b, 100, 100);
  EXPECT_EQ(downloads::buttonText(list), "Загрузка… 40 %");
  list.finish(a);
  list.fail(b, Failure::network);
  // Ended entries drop out of the share, whether finished or failed.
  EXPECT_EQ(downloads::buttonText(list), "Загрузки");
}

// Escaping works on UTF-8 bytes, so a Cyrillic letter becomes two groups, such as %D1%8F. Slashes
// stay, as they separate folders. A percent sign is itself escaped to %25, or it would read as the
// start of an escape.
TEST(DownloadsModelTest, FileUrisEscapeWhatAUriCannotCarry) {
  EXPECT_EQ(downloads::fileUri("/home/anna/Downloads/report.pdf"), "file:///home/anna/Downloads/report.pdf");
  EXPECT_EQ(downloads::fileUri("/tmp/report 2.pdf"), "file:///tmp/report%202.pdf");
  EXPECT_EQ(downloads::fileUri("/tmp/a#b?c%"), "file:///tmp/a%23b%3Fc%25");
  EXPECT_EQ(downloads::fileUri("/home/Загрузки/я"), "file:///home/%D0%97%D0%B0%D0%B3%D1%80%D1%83%D0%B7%D0%BA%D0%B8/%D1%8F");
}

TEST(DownloadsModelTest, AFinishedDownloadCarriesItsMarksAndThePageItCameFrom) {
  using Marks = std::vector<std::pair<std::string, std::string>>;
  // The time is given in hex, so its digits can be found again in the quarantine value. The order
  // of the marks is part of the comparison: quarantine, origin, referrer.
  EXPECT_EQ(cabinet::downloadMarks(0x65f1a2b3, "http://127.0.0.1:9/app/files/report.pdf", "http://127.0.0.1:9/app"),
            (Marks{{"com.apple.quarantine", "0081;65f1a2b3;Quorix;"},
                   {"xdg.origin.url", "http://127.0.0.1:9/app/files/report.pdf"},
                   {"xdg.referrer.url", "http://127.0.0.1:9/app"}}));
  EXPECT_EQ(cabinet::downloadMarks(1, "", ""), (Marks{{"com.apple.quarantine", "0081;00000001;Quorix;"}}))
      << "an address not known is left out";
  // Each address is judged on its own: an origin without a referrer gives two marks, and a blob
  // address counts as known.
  EXPECT_EQ(cabinet::downloadMarks(1, "blob:x", "").size(), 2u);
}

}  // namespace

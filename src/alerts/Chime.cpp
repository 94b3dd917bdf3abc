#include <algorithm>
#include "alerts/Chime.h"

#include <giomm/file.h>
#include <gtkmm/mediafile.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>

#include "alerts/rules/ChimeWav.h"
#include "store/Prefs.h"

namespace chime {

namespace {

std::once_flag gOnce;
Glib::RefPtr<Gtk::MediaFile> gSound;  // absent when no media backend can take the bytes
bool gBuilt = false;

// The media backend plays files, not streams: the bytes live in an anonymous in-memory file
// that the player opens by its /proc path, and that stays open for the life of the process.
void build() {
  gBuilt = true;
  const std::string bytes = chime::wav();
  int fd = ::memfd_create("quorix-chime.wav", MFD_CLOEXEC);
  if (fd < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    done += static_cast<size_t>(n);
  }
  auto media = Gtk::MediaFile::create(Gio::File::create_for_path("/proc/self/fd/" + std::to_string(fd)));
  if (media && !media->get_error()) gSound = media;
}

}  // namespace

void play(const std::function<void()>& beep, double volume) {
  if (prefs::profile()) return;
  std::call_once(gOnce, build);
  if (gSound && gSound->get_error()) gSound.reset();  // the backend refused the data
  if (!gSound) {
    if (beep) beep();
    return;
  }
  if (gSound->get_playing()) gSound->pause();
  gSound->set_volume(std::clamp(volume, 0.0, 1.0));
  gSound->seek(0);
  gSound->play();
}

bool built() { return gBuilt; }

}  // namespace chime

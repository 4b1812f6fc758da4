#include "desktop/shell/images/data_module_images.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include "shared/base/error.h"

// The resources live in this static library; the linker keeps them only when
// something refers to their initialiser.
static void InitImageResources() { Q_INIT_RESOURCE(images); }

namespace surpio::desk {

namespace {

const TDataModuleImages*& Current() {
  static const TDataModuleImages* current = nullptr;
  return current;
}

}  // namespace

TDataModuleImages::TDataModuleImages() {
  if (Current() != nullptr) throw shared::Error("The image module exists already");
  InitImageResources();
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    const QString path = QStringLiteral(":/images/") + QString::fromLatin1(kNames[i].data(),
                                                                           kNames[i].size()) +
                         QStringLiteral(".png");
    // PNG is built in: without format detection the reader does not load
    // every image plug-in to ask it, which slowed the start noticeably.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) throw shared::Error("Picture " + std::string(kNames[i]) + " is missing");
    FPictures[i] = QPixmap::fromImage(image);
  }
  Current() = this;
}

TDataModuleImages::~TDataModuleImages() {
  if (Current() == this) Current() = nullptr;
}

const QPixmap& TDataModuleImages::Picture(std::string_view name) const {
  static const QPixmap none;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return FPictures[i];
  }
  return none;
}

const TDataModuleImages& TDataModuleImages::Instance() {
  if (Current() == nullptr) throw shared::Error("The image module does not exist");
  return *Current();
}

}  // namespace surpio::desk

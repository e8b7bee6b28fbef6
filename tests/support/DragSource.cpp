// Another program of the session to drag files from: a window that, pressed, starts a drag of
// the files named on its command line, as a file manager does.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls)) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(m_urls);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
  }

 private:
  QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  app.setDesktopFileName(QStringLiteral("sv-drag-source"));
  QList<QUrl> urls;
  for (const QString& path : app.arguments().mid(1)) urls << QUrl::fromLocalFile(path);
  DragSource window(urls);
  window.resize(400, 300);
  window.show();
  return app.exec();
}

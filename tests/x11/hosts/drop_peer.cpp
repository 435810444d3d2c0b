// Another program on the desktop, as small as a drag needs: a window whose left half takes
// drops of files, as a file manager does, and whose right half drags files out. It answers
// one command a line on stdin:
//
//   take proposed|none            whether the next drops are taken (at the start they are)
//   offer copy|move|both URL...   what a press on the right half drags from now on
//
// and prints what happens, one line each:
//
//   ready TX TY SX SY             the centres of the target and the source on the screen
//   enter ACTION POSSIBLE         a drag came in, proposing ACTION, allowing POSSIBLE
//   drop ACTION POSSIBLE          it was dropped and taken with ACTION ("none": refused),
//   format NAME                   followed by each format it carried,
//   data NAME TEXT                the text of the file-list formats, newlines as "|",
//   done                          and, once the files were moved or copied in, this
//   drag-start / drag-end ACTION  its own drag began, and ended with the drop's action
//
//   drop_peer X Y WIDTH HEIGHT FOLDER    (FOLDER takes the files dropped)
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string ActionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "none";
    }
}

std::string ActionsName(Qt::DropActions actions)
{
    std::string names;
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        if (actions & action)
            names += (names.empty() ? "" : ",") + ActionName(action);
    }
    return names.empty() ? "none" : names;
}

std::string OneLine(QByteArray data)
{
    data.replace("\r\n", "|").replace('\n', '|');
    return data.toStdString();
}

class Target : public QWidget {
public:
    Target(const QString& folder) : m_folder(folder) { setAcceptDrops(true); }

    std::string take = "proposed";

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        std::cout << "enter " << ActionName(event->proposedAction()) << " " << ActionsName(event->possibleActions())
                  << std::endl;
        Decide(event);
    }

    void dragMoveEvent(QDragMoveEvent* event) override { Decide(event); }

    void dropEvent(QDropEvent* event) override
    {
        Decide(event);
        const Qt::DropAction action = event->isAccepted() ? event->dropAction() : Qt::IgnoreAction;
        std::cout << "drop " << ActionName(action) << " " << ActionsName(event->possibleActions()) << std::endl;
        const QMimeData* mime = event->mimeData();
        for (const QString& format : mime->formats()) {
            std::cout << "format " << format.toStdString() << std::endl;
            if (format == "text/uri-list" || format.startsWith("x-special/") || format.startsWith("application/x-kde"))
                std::cout << "data " << format.toStdString() << " " << OneLine(mime->data(format)) << std::endl;
        }
        // As a file manager does: a move takes the files away from their folder.
        if (action == Qt::MoveAction || action == Qt::CopyAction) {
            for (const QUrl& url : mime->urls()) {
                const QString from = url.toLocalFile();
                const QString to = m_folder + "/" + QFileInfo(from).fileName();
                if (action == Qt::MoveAction)
                    QDir().rename(from, to);
                else
                    QFile::copy(from, to);
            }
        }
        std::cout << "done" << std::endl;
    }

private:
    void Decide(QDropEvent* event)
    {
        if (take == "none")
            event->ignore();
        else
            event->acceptProposedAction();
    }

    QString m_folder;
};

class Source : public QWidget {
public:
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QList<QUrl> urls;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || urls.isEmpty())
            return;
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        std::cout << "drag-start" << std::endl;
        const Qt::DropAction result = drag->exec(actions, (actions & Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction);
        std::cout << "drag-end " << ActionName(result) << std::endl;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 6) {
        std::cerr << "usage: drop_peer X Y WIDTH HEIGHT FOLDER" << std::endl;
        return 2;
    }
    QWidget window;
    auto* target = new Target(QString::fromLocal8Bit(argv[5]));
    auto* source = new Source;
    target->setStyleSheet("background: #cde");
    source->setStyleSheet("background: #edc");
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(target);
    layout->addWidget(source);
    window.setWindowTitle("drop peer");
    window.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    window.show();

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::istringstream in(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string verb, what;
            in >> verb >> what;
            if (verb == "take") {
                target->take = what;
            } else if (verb == "offer") {
                source->actions = what == "copy"   ? Qt::DropActions(Qt::CopyAction)
                                  : what == "move" ? Qt::DropActions(Qt::MoveAction)
                                                   : (Qt::CopyAction | Qt::MoveAction);
                source->urls.clear();
                for (std::string url; in >> url;)
                    source->urls.push_back(QUrl(QString::fromStdString(url)));
            }
            std::cout << "ok" << std::endl;
        }
    });
    // The centres are only known once the window is on the screen.
    if (!QTest::qWaitForWindowExposed(&window, 5000)) {
        std::cout << "failed to show" << std::endl;
        return 1;
    }
    const QPoint t = target->mapToGlobal(target->rect().center());
    const QPoint s = source->mapToGlobal(source->rect().center());
    std::cout << "ready " << t.x() << " " << t.y() << " " << s.x() << " " << s.y() << std::endl;
    return QApplication::exec();
}

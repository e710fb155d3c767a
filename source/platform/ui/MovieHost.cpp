#include "MovieHost.h"

#include "Trace.h"

#include <QFile>
#include <QPainter>
#include <QTimer>

#include <map>

// ---- the movie widget ----

TMovieClip::TMovieClip(QWidget* parent) : QWidget(parent) {}

void TMovieClip::GotoLabel(const QString& target, const QString& label)
{
    if (target == QLatin1String("_root") || target.isEmpty())
        FLabel = label;
}

void TMovieClip::SetVariable(const QString& name, const QString& value)
{
    FVariables.insert(name, value);
    if (name == TMovieHost::kCommandVariable)
        for (const TMovieCommand& c : ParseMovieCommands(value))
            RunCommand(c);
}

QString TMovieClip::GetVariable(const QString& name) const
{
    return FVariables.value(name);
}

void TMovieClip::RaiseFSCommand(const QString& command, const QString& argument)
{
    if (OnFSCommand)
        OnFSCommand(command, argument);
}

QTransform ShowAllTransform(const QSizeF& area, const QSizeF& design)
{
    if (design.isEmpty())
        return {};
    const qreal scale = std::min(area.width() / design.width(), area.height() / design.height());
    const qreal dx = (area.width() - design.width() * scale) / 2;
    const qreal dy = (area.height() - design.height() * scale) / 2;
    return QTransform(scale, 0, 0, scale, dx, dy);
}

// ---- registry ----

namespace {
std::map<QString, TMovieFactory>& registry()
{
    static std::map<QString, TMovieFactory> factories;
    return factories;
}
} // namespace

void RegisterMovieWidget(const QString& name, TMovieFactory factory)
{
    registry()[name] = std::move(factory);
}

bool MovieWidgetRegistered(const QString& name)
{
    return registry().count(name) > 0;
}

// ---- the host ----

TMovieHost::TMovieHost(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TMovieHost::~TMovieHost() = default;

void TMovieHost::LoadMovieFromResource(const QString& resourceType, const QString& resourceName)
{
    LoadMovie(QStringLiteral(":/") + resourceType + u'/' + resourceName);
}

void TMovieHost::LoadMovie(const QString& resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw EMovieError(QStringLiteral("Movie resource not found: ") + resourcePath);
    QString widgetName;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'#'))
            continue;
        const int eq = line.indexOf(u'=');
        if (eq > 0 &&
            line.left(eq).trimmed().compare(QLatin1String("widget"), Qt::CaseInsensitive) == 0)
            widgetName = line.mid(eq + 1).trimmed();
    }
    const auto it = registry().find(widgetName);
    if (widgetName.isEmpty() || it == registry().end())
        throw EMovieError(QStringLiteral("Unknown movie in ") + resourcePath +
                          QStringLiteral(": ") + widgetName);
    std::unique_ptr<TMovieClip> movie = it->second();
    if (FMovie)
        delete FMovie.data();
    FMovie = movie.release();
    FMovieName = widgetName;
    FMovie->setParent(this);
    FMovie->setGeometry(rect());
    FMovie->SetLoop(FLoop);
    SetBackgroundColor(FBackground);
    QPointer<TMovieHost> self(this);
    FMovie->OnFSCommand = [self](const QString& command, const QString& argument) {
        // Never inside the movie's own code: the handler may replace or free the movie.
        QTimer::singleShot(0, self, [self, command, argument] {
            if (self)
                emit self->FSCommand(command, argument);
        });
    };
    FMovie->show();
}

void TMovieHost::Play()
{
    if (FMovie)
        FMovie->Play();
}

void TMovieHost::Stop()
{
    if (FMovie)
        FMovie->Stop();
}

bool TMovieHost::IsPlaying() const
{
    return FMovie && FMovie->IsPlaying();
}

void TMovieHost::TGotoLabel(const QString& target, const QString& label)
{
    if (FMovie)
        FMovie->GotoLabel(target, label);
}

void TMovieHost::TPlay(const QString& target)
{
    if (FMovie)
        FMovie->PlayClip(target);
}

void TMovieHost::TStopPlay(const QString& target)
{
    if (FMovie)
        FMovie->StopClip(target);
}

void TMovieHost::SetVariable(const QString& name, const QString& value)
{
    if (name == kCommandVariable)
        FCommandLog << value;
    if (FMovie)
        FMovie->SetVariable(name, value);
}

QString TMovieHost::GetVariable(const QString& name) const
{
    return FMovie ? FMovie->GetVariable(name) : QString();
}

void TMovieHost::SetBackgroundColor(const QColor& colour)
{
    FBackground = colour;
    if (FMovie) {
        QPalette pal = FMovie->palette();
        pal.setColor(QPalette::Window, colour);
        FMovie->setPalette(pal);
    }
    update();
}

void TMovieHost::SetLoop(bool loop)
{
    FLoop = loop;
    if (FMovie)
        FMovie->SetLoop(loop);
}

void TMovieHost::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), FBackground);
}

void TMovieHost::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (FMovie)
        FMovie->setGeometry(rect());
}

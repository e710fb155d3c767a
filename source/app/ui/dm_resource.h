#pragma once
// The sound module: the eighteen named sounds of the program, played by name. A sound is loaded
// on first use; with no audio output it stays silent.
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class QSoundEffect;

class TdmResource : public QObject
{
    Q_OBJECT
  public:
    explicit TdmResource(QObject* parent = nullptr);
    ~TdmResource() override;

    static const QStringList& SoundNames();
    // False for a name that is not one of the eighteen.
    bool Play(const QString& name);

  private:
    std::map<QString, std::unique_ptr<QSoundEffect>> FSounds;
};

extern TdmResource* dmResource;

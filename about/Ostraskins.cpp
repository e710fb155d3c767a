#include "Ostraskins.h"

#include <QFile>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using TPainterRegistry = std::map<QString, std::unique_ptr<TdxSkinLookAndFeelPainter>>;

TPainterRegistry& Registry()
{
    static TPainterRegistry registry;
    return registry;
}

// A skin whose resource is missing or empty stays unregistered; the about window then reports
// the failure instead of showing an unstyled window.
std::optional<TdxSkinInfo> LoadSkin(const QString& resourceName, const QString& skinName)
{
    QFile f(QStringLiteral(":/DXSKINS/") + resourceName);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString sheet = QString::fromUtf8(f.readAll());
    if (sheet.trimmed().isEmpty())
        return std::nullopt;
    return TdxSkinInfo{skinName, sheet};
}

template <class TPainter> void RegisterSkin(const QString& resourceName, const QString& skinName)
{
    if (auto info = LoadSkin(resourceName, skinName))
        Registry()[skinName] = std::make_unique<TPainter>(std::move(*info));
}

} // namespace

// Resources of a shared library register themselves while it loads, in an order of their own;
// initialising them here (a second registration is ignored) makes sure the skins find them.
static void InitLibraryResources()
{
    Q_INIT_RESOURCE(colophon);
    Q_INIT_RESOURCE(colophon_skins);
}

namespace {

struct TSkinRegistration
{
    TSkinRegistration()
    {
        InitLibraryResources();
        RegisterSkin<TdxQuillanProPainter>(QStringLiteral("QUILLANPRO"), kSkinQuillanPro);
        RegisterSkin<TdxQuillanProSubPainter>(QStringLiteral("QUILLANPROSUB"), kSkinQuillanProSub);
    }
    ~TSkinRegistration()
    {
        Registry().erase(kSkinQuillanPro);
        Registry().erase(kSkinQuillanProSub);
    }
};

const TSkinRegistration SkinRegistration;

} // namespace

const TdxSkinLookAndFeelPainter* FindSkinPainter(const QString& skinName)
{
    const auto it = Registry().find(skinName);
    return it == Registry().end() ? nullptr : it->second.get();
}

void ApplySkin(QWidget& window, const QString& skinName)
{
    const TdxSkinLookAndFeelPainter* painter = FindSkinPainter(skinName);
    if (!painter)
        throw std::runtime_error("skin not registered: " + skinName.toStdString());
    window.setStyleSheet(painter->GetLookAndFeelData().StyleSheet);
}

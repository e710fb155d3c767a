#pragma once
// The library's skins. While the library is loaded, two skins built from its "DXSKINS" resources
// are registered under "QuillanPro" (the about window) and "QuillanProSub" (its pages), each held
// by a painter that returns the skin as its cached data. A skin here is a Qt style sheet.
#include <QString>

class QWidget;

struct TdxSkinInfo
{
    QString Name;
    QString StyleSheet;
};

class TdxSkinLookAndFeelPainter
{
  public:
    explicit TdxSkinLookAndFeelPainter(TdxSkinInfo info) : FInfo(std::move(info)) {}
    virtual ~TdxSkinLookAndFeelPainter() = default;
    const TdxSkinInfo& GetLookAndFeelData() const { return FInfo; }
    static QString UnitName() { return QStringLiteral("OstraSkins"); }

  private:
    TdxSkinInfo FInfo;
};

class TdxQuillanProPainter final : public TdxSkinLookAndFeelPainter
{
    using TdxSkinLookAndFeelPainter::TdxSkinLookAndFeelPainter;
};

class TdxQuillanProSubPainter final : public TdxSkinLookAndFeelPainter
{
    using TdxSkinLookAndFeelPainter::TdxSkinLookAndFeelPainter;
};

inline const QString kSkinQuillanPro = QStringLiteral("QuillanPro");
inline const QString kSkinQuillanProSub = QStringLiteral("QuillanProSub");

// The registered painter of a skin; null when no skin of that name is registered.
const TdxSkinLookAndFeelPainter* FindSkinPainter(const QString& skinName);

// The skin controller: gives a window and its children the named skin. Raises
// std::runtime_error when the skin is not registered.
void ApplySkin(QWidget& window, const QString& skinName);

#pragma once
// What the fuzz targets share: the application object the Qt parts need, a folder of their own
// for the file readers, and a way to stop on a broken invariant.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline QCoreApplication& FuzzApp()
{
    static int argc = 1;
    static char name[] = "rvdesk_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

[[noreturn]] inline void FuzzFail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// A folder that lives as long as the process.
inline const QString& FuzzDir()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QLatin1Char('/');
    return path;
}

inline QString FuzzWriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = FuzzDir() + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        FuzzFail("cannot write the input file");
    return path;
}

// Reads the input from front to back.
class TFuzzInput
{
  public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    std::uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    int Word() { return Byte() << 8 | Byte(); }
    QByteArray Rest() const
    {
        return QByteArray(reinterpret_cast<const char*>(FData + FAt), qsizetype(FSize - FAt));
    }

  private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FAt = 0;
};

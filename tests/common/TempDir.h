#pragma once
// A fresh folder per test, removed afterwards.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TTempDirTest : public ::testing::Test
{
  protected:
    QTemporaryDir tmp;
    QString path(const QString& name) const { return tmp.path() + u'/' + name; }
    void writeFile(const QString& name, const QByteArray& data) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray readFile(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

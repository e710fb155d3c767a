#pragma once
// The lenient reader of the register-map data files (the format is described with the
// catalogue, dm_Main.h): the map list of section "Register Maps" and the register rows of each
// map's section. Long operations keep the events flowing.
#include "dm_Main.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// The maps Map1 to Map<count> ("CountEmbedded" counts them in the bundle's copy, "Count" in a
// file), in that order; a map line that cannot be read is left out. nextUid numbers them.
std::vector<TMapListRow> ParseMapList(const QByteArray& data, bool embedded,
                                      const std::function<int()>& nextUid);
// The register rows of the given maps' sections, map by map, numbered in that order.
// EConvertError or Exception naming fileName and the line where the text cannot be read.
std::vector<TModbusRegisterRow> ParseRegisterTable(const QByteArray& data,
                                                   const std::vector<TMapListRow>& maps,
                                                   const QString& fileName);

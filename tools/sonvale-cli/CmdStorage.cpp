// sonvale-cli commands over the playlist storage: the database, adding, export and the folder search.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CliCommand.h"
#include "CliUsage.h"
#include "ItemJson.h"
#include "app/DataFolders.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "platform/IconvModules.h"
#include "platform/ModSetting.h"
#include "platform/RegularFile.h"
#include "storage/ModDatabase.h"
#include "storage/ModFileFind.h"
#include "storage/ModTextFile.h"
#include "storage/PlaylistPage.h"

namespace {

// The options a command accepts; every other argument is positional.
struct Args {
  QStringList positional;
  QStringList flags;
  QHash<QString, QString> values;
};

Args ParseArgs(const QStringList& a, const QStringList& flags, const QStringList& valued) {
  Args out;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (flags.contains(a[i])) {
      out.flags << a[i];
    } else if (valued.contains(a[i])) {
      if (i + 1 >= a.size()) CliUsageError(a[i] + " needs a value");
      out.values[a[i]] = a[i + 1];
      ++i;
    } else if (a[i].startsWith("--")) {
      CliUsageError("unknown option " + a[i]);
    } else {
      out.positional << a[i];
    }
  }
  return out;
}

void InitAudio(const QString& pluginFolder) {
  if (pluginFolder.isEmpty())
    ModBass::LoadPlugins(DataFolders::Locate(QCoreApplication::applicationFilePath()).pluginFolders());
  else
    ModBass::LoadPlugins(pluginFolder);
}

QJsonArray ItemsJson(const std::vector<ItemPtr>& items) {
  QJsonArray out;
  for (const ItemPtr& it : items) out.append(ItemJson::ToJson(*it));
  return out;
}

QJsonArray ItemsJson(const clsListView& list) {
  QJsonArray out;
  for (int i = 0; i < list.P_Full_Count(); ++i) out.append(ItemJson::ToJson(*list.P_Full_Item(i)));
  return out;
}

QJsonObject DumpJson(const ModDatabase::Contents& c) {
  QJsonArray playlists;
  for (const auto& pl : c.Playlists)
    playlists.append(
        QJsonObject{{"title", pl.Title}, {"playing", pl.Playing}, {"items", ItemsJson(pl.Items)}});
  return QJsonObject{{"active", c.Active}, {"playlists", playlists}};
}

QJsonObject ReadJsonDocument(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) CliInputError("cannot read " + path);
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject())
    CliInputError(path + ": not a JSON object: " + err.errorString());
  return doc.object();
}

// Pages shaped like the dump; `playing` is a full-list position.
std::vector<std::unique_ptr<PlaylistPage>> PagesFromJson(const QJsonObject& doc) {
  std::vector<std::unique_ptr<PlaylistPage>> pages;
  const QJsonArray playlists = doc.value("playlists").toArray();
  for (const QJsonValue& v : playlists) {
    const QJsonObject o = v.toObject();
    auto page = std::make_unique<PlaylistPage>();
    page->Id = int(pages.size());
    page->Title = o.value("title").toString();
    const QJsonArray items = o.value("items").toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
      QString error;
      ItemPtr item = ItemJson::FromJson(items.at(i).toObject(), &error);
      if (!item)
        CliInputError(QStringLiteral("playlist %1, item %2: %3").arg(pages.size()).arg(i).arg(error));
      page->List.ArrAdd(item);
    }
    page->List.PlayingByIndex(o.value("playing").toInt(-1));
    pages.push_back(std::move(page));
  }
  return pages;
}

std::vector<const PlaylistPage*> Pointers(const std::vector<std::unique_ptr<PlaylistPage>>& pages) {
  std::vector<const PlaylistPage*> out;
  for (const auto& p : pages) out.push_back(p.get());
  return out;
}

std::vector<std::unique_ptr<PlaylistPage>> LoadSource(const QString& path) {
  if (path.endsWith(".json", Qt::CaseInsensitive)) return PagesFromJson(ReadJsonDocument(path));
  if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) CliInputError("cannot read " + path);
  std::vector<std::unique_ptr<PlaylistPage>> pages;
  for (const auto& stored : ModDatabase::Load(path).Playlists) {
    auto page = std::make_unique<PlaylistPage>();
    page->Id = int(pages.size());
    ModDatabase::LoadPlaylist(*page, stored);
    pages.push_back(std::move(page));
  }
  return pages;
}

// The source's playlists, and the one that --playlist names (the first without it).
struct ChosenPlaylist {
  std::vector<std::unique_ptr<PlaylistPage>> pages;
  PlaylistPage* page = nullptr;
};

ChosenPlaylist LoadChosenPlaylist(const Args& args, const QString& what) {
  if (args.positional.size() != 2) CliUsageError("SOURCE and " + what + " expected");
  bool ok = true;
  const int n = args.values.contains("--playlist") ? args.values["--playlist"].toInt(&ok) : 0;
  if (!ok) CliUsageError("--playlist needs a number");
  ChosenPlaylist chosen{LoadSource(CliAbsolutePath(args.positional[0])), nullptr};
  if (n < 0 || n >= int(chosen.pages.size()))
    CliInputError(QString("no playlist %1 in %2").arg(n).arg(args.positional[0]));
  chosen.page = chosen.pages[size_t(n)].get();
  return chosen;
}

CliRegistrar dbDump({"db dump", CliUsageOf("db dump"), [](const QStringList& a) -> QJsonValue {
                       const Args args = ParseArgs(a, {"--keep-missing"}, {});
                       if (args.positional.size() != 1) CliUsageError("one DATABASE expected");
                       const QString path = CliAbsolutePath(args.positional[0]);
                       if (!RegularFile(path).IsOpen()) CliInputError("cannot read " + path);
                       return DumpJson(ModDatabase::Load(path, args.flags.contains("--keep-missing")));
                     }});

CliRegistrar dbWrite({"db write", CliUsageOf("db write"), [](const QStringList& a) -> QJsonValue {
                        const Args args = ParseArgs(a, {}, {});
                        if (args.positional.size() != 2) CliUsageError("JSON and DATABASE expected");
                        const QJsonObject doc = ReadJsonDocument(CliAbsolutePath(args.positional[0]));
                        const auto pages = PagesFromJson(doc);
                        const QString out = CliAbsolutePath(args.positional[1]);
                        if (!ModDatabase::Save(out, Pointers(pages), doc.value("active").toInt(0)))
                          CliInputError("cannot write " + out);
                        return QJsonObject{{"playlists", int(pages.size())}};
                      }});

CliRegistrar add({"add", CliUsageOf("add"), [](const QStringList& a) -> QJsonValue {
                    const Args args = ParseArgs(a, {"--picked"}, {"--plugins"});
                    if (args.positional.isEmpty()) CliUsageError("at least one PATH expected");
                    InitAudio(args.values.contains("--plugins") ? CliAbsolutePath(args.values["--plugins"])
                                                                : QString());
                    QStringList paths;
                    for (const QString& p : args.positional) paths << CliAbsolutePath(p);
                    const IconvModules iconvModules;  // a folder may hold legacy text in every song
                    PlaylistPage page;
                    if (args.flags.contains("--picked"))
                      page.AddMediaFiles(paths);
                    else
                      page.FilesDropped(paths);
                    QJsonObject out{{"items", ItemsJson(page.List)}};
                    // How each playlist or cue sheet given was read, where it held legacy text.
                    QJsonArray encodings;
                    for (const QString& p : paths) {
                      const QString suffix = QFileInfo(p).suffix().toLower();
                      if (suffix != "m3u" && suffix != "m3u8" && suffix != "pls" && suffix != "cue") continue;
                      const ModTextFile::TextLines read = ModTextFile::ReadTextFile(p);
                      if (read.encoding.isEmpty()) continue;
                      encodings.append(QJsonObject{
                          {"path", p}, {"encoding", read.encoding}, {"confidence", read.confidence}});
                    }
                    if (!encodings.isEmpty()) {
                      out["encoding"] = encodings[0].toObject()["encoding"];
                      out["confidence"] = encodings[0].toObject()["confidence"];
                      out["encodings"] = encodings;
                    }
                    return out;
                  }});

CliRegistrar exportList({"export", CliUsageOf("export"), [](const QStringList& a) -> QJsonValue {
                           const Args args = ParseArgs(a, {}, {"--playlist"});
                           const ChosenPlaylist chosen = LoadChosenPlaylist(args, "OUT");
                           const QString out = CliAbsolutePath(args.positional[1]);
                           const bool written = chosen.page->SaveList(out, ModFileFind::FolderOf(out));
                           return QJsonObject{{"written", written}};
                         }});

CliRegistrar search({"search", CliUsageOf("search"), [](const QStringList& a) -> QJsonValue {
                       const Args args = ParseArgs(a, {}, {"--playlist"});
                       const ChosenPlaylist chosen = LoadChosenPlaylist(args, "TEXT");
                       clsListView& list = chosen.page->List;
                       list.P_Filter(args.positional[1]);
                       QJsonArray rows;
                       for (int i = 0; i < list.ListCount(); ++i)
                         rows.append(list.FullArray().indexByKey(list.keyByIndex(i)));
                       return QJsonObject{{"rows", rows}};
                     }});

CliRegistrar scan({"scan", CliUsageOf("scan"), [](const QStringList& a) -> QJsonValue {
                     const Args args = ParseArgs(a, {"--flat"}, {});
                     if (args.positional.isEmpty() || args.positional.size() > 2)
                       CliUsageError("FOLDER and an optional PATTERN expected");
                     const QString folder = CliAbsolutePath(args.positional[0]);
                     const QString pattern = args.positional.value(1);
                     const ModFileFind::FindResult r = args.flags.contains("--flat")
                                                           ? ModFileFind::FindFilesInFolder(folder, pattern)
                                                           : ModFileFind::FindFiles(folder, pattern, true);
                     return QJsonObject{{"files", QJsonArray::fromStringList(r.FoundFiles)},
                                        {"folders", QJsonArray::fromStringList(r.FoundFolders)}};
                   }});

}  // namespace

#pragma once

// Scripts for the fake register in JSON, as the standalone `fakeregister` program reads
// them (process-level tests of the console tool and the library use that program).
//
// Document:
//   {
//     "replies": [ <reply>, ... ],
//     <model key>: <model settings>, ...      (stateful models, see below)
//   }
//
// <reply>, every key optional:
//   "command":        n      request command this entry answers; left out: any command
//   "kind":           "answer" (default) | "bad_magic" | "bad_crc" | "close" | "silent" | "raw"
//   "status":         n|null tag 8 (default 0; null leaves the tag out)
//   "extended":       n      tag 30 (left out by default)
//   "reply_command":  n      tag 7 to send in place of the request's command
//   "omit_command":   bool   leave tag 7 out
//   "body":           [ <item>, ... ]   tag 9 (left out when empty)
//   "body_hex":       "..."  tag 9 as hex (in place of "body")
//   "raw_hex":        "..."  kind "raw": the exact bytes to send
//   "busy":           n      answer status 1 this many times first, then this entry
//   "delay_ms":       n      wait before answering
//   "chunks":         [n...] send the reply in pieces of these sizes (the rest last) ...
//   "chunk_pause_ms": n      ... with this pause between them
//   "close_after":    bool   close the connection after the reply
//   "repeat":         bool   this entry answers every further request of its command
//
// <item>: {"tag": n, and one value key}
//   "u8" | "u16" | "u32" | "u64": unsigned number, little-endian of that width
//   "i8" | "i16" | "i32" | "i64": signed number, two's complement of that width
//   "text": string, its UTF-8 bytes, or with "codec": "Windows-1251" / "IBM866" recoded
//   "hex": string of hex digits;  "base64": standard Base64
//   "items": [ <item>, ... ]     a nested TLV (goods entries, lists)
//
// Order of answers: the entries of one command are consumed in the order given; an entry
// with "repeat" stays and answers every further request of its command, so entries after
// it are never reached. After the entries of a command are used up, a model that serves the
// command answers. Entries without "command" answer, in their order, the requests nothing
// else answers; a repeated one among them answers all the rest. With nothing at all the
// fake answers status 0 with an empty body.
//
// Models: every top-level key other than "replies" names a stateful model (a paged table,
// a goods store, a document memory, ...). A model is a function that reads its settings and
// installs handlers on the fake; add new ones to the table in fakescript.cpp, or register
// one at run time with FakeScript::registerModel.

#include "fakeregister.h"

#include <QString>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace fakescript {

using Json = nlohmann::json;

// Installs the handlers of one model; false (with a message) when its settings are wrong.
using Model = std::function<bool(const Json& settings, FakeRegister& fake, QString* error)>;

void registerModel(const std::string& key, Model model);

// Checks the whole document first and scripts the fake only when it is sound.
bool install(const Json& script, FakeRegister& fake, QString* error);
bool installFile(const QString& path, FakeRegister& fake, QString* error);

// Builders, usable by models as well.
bool reply(const Json& entry, FakeReply* out, QString* error);
bool items(const Json& list, QByteArray* out, QString* error);

// One line of the request log: connection, frameOk, command, hasSerial, serial,
// clientVersion, hasBody, body (hex), items [{"tag": n, "hex": "..."}], frame (hex).
Json requestToJson(const FakeRequest& request);
std::string requestLogLine(const FakeRequest& request); // compact, no newline

} // namespace fakescript

#pragma once

// JSON-script models of the device memories the console tool reads and writes, on top of the
// stateful device models (fakemodels*.h), so that the standalone fake register can play them.
//
//   "shift_records": {"hex" | "base64": "<records laid end to end>", "page_size": n (512)}
//       command 12 pages over the shift-totals records
//   "document_memory": {"size": n, "piece": n (64),
//                        "documents": [{"address": n, "type": n, "size": n (the bytes' length),
//                                       "items": [<item>...] | "hex": "..." | "base64": "..."}]}
//       command 13 over the document memory
//   "firmware_sink": {"image_file": "PATH" (optional)}
//       commands 301/302/303; with image_file, the received image is written there once its
//       final block has come
//
// registerModels() adds them to the script models; the fakeregister program calls it at
// start-up.

namespace fakemodelcmd {

void registerModels();

} // namespace fakemodelcmd

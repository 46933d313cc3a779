/*
 * libvelmora3: drives a networked cash register synchronously from point-of-sale software.
 *
 * Every function takes a connection handle from velmora3_open, a read time-out in
 * milliseconds (the longest wait for each piece of reply data) and, where it has one, a
 * request as UTF-8 JSON text. The reply comes back as compact UTF-8 JSON text
 * {"data": ..., "extended": n, "response": n} through the reply out-parameter.
 *
 * Reply texts belong to the library: the caller only reads them, never frees them. Each one
 * stays valid until velmora3_close of the handle it came from. Long-running callers close
 * and reopen connections now and then to release them.
 *
 * A result of 0 means that the exchange with the device completed; whether the device
 * carried the operation out is in "response" and "extended" of the reply.
 *
 * Calls on different handles may run in different threads at the same time. Calls on one
 * handle should not overlap; the library stays safe if they do.
 */
#ifndef VELMORA3_H
#define VELMORA3_H

#include <stdint.h>

#if defined(VELMORA3_BUILD)
#define VELMORA3_API __attribute__((visibility("default")))
#else
#define VELMORA3_API
#endif

/* Result codes. velmora3_open returns the handle (1 or more) on success. */
/* clang-format off */
#define VELMORA3_OK           0
#define VELMORA3_E_HANDLE   (-1)  /* handle not open, or closed while the call ran;
                                     no out-parameter written */
#define VELMORA3_E_CONNECT  (-2)  /* not connected within 30000 ms */
#define VELMORA3_E_WRITE    (-3)  /* the request frame could not be written in full */
#define VELMORA3_E_TIMEOUT  (-4)  /* no reply data within the time-out */
#define VELMORA3_E_CRC      (-6)  /* reply frame with a CRC-32 mismatch */
#define VELMORA3_E_MAGIC    (-7)  /* reply that is not a frame (no magic, impossible length),
                                     or a document transfer larger than any document */
#define VELMORA3_E_REJECTED (-8)  /* request refused by the library's own checks */
#define VELMORA3_E_NULL     (-9)  /* request JSON is null */
#define VELMORA3_E_ADDRESS  (-10) /* the address does not form a valid URL */
#define VELMORA3_E_INTERNAL (-11) /* unexpected failure inside the library (out of memory);
                                     the reply out-parameter is null, the task 0 */
/* clang-format on */

#ifdef __cplusplus
extern "C" {
#endif

/* Connection and library. */
VELMORA3_API int velmora3_open(const char* address, uint16_t timeout, const char** reply);
VELMORA3_API int velmora3_close(int handle);
VELMORA3_API void velmora3_version(int* major, int* minor, int* build, int* revision);

/* Device data. */
VELMORA3_API int velmora3_get_info(int handle, uint16_t timeout, const char** reply);
VELMORA3_API int velmora3_get_state(int handle, uint16_t timeout, const char** reply);
VELMORA3_API int velmora3_reset(int handle, uint16_t timeout);
VELMORA3_API int velmora3_set_datetime(int handle, uint16_t timeout, const char* json, const char** reply);
VELMORA3_API int velmora3_get_fd(int handle, uint16_t timeout, const char* json, const char** reply);
VELMORA3_API int velmora3_get_fdstate(int handle, uint16_t timeout, const char** reply);
VELMORA3_API int velmora3_get_fdtag(int handle, uint16_t timeout, const char* json, const char** reply);
VELMORA3_API int velmora3_read_goods(int handle, uint16_t timeout, const char* json, const char** reply);
VELMORA3_API int velmora3_write_goods(int handle, uint16_t timeout, const char* json, const char** reply);
VELMORA3_API int velmora3_delete_goods(int handle, uint16_t timeout, const char* json, const char** reply);
VELMORA3_API int velmora3_import_doc(int handle, uint16_t timeout, const char* json, const char** reply);
VELMORA3_API int velmora3_import_doc2(int handle, uint16_t timeout, const char* json, const char** reply);

/* Register emulation. Task-numbered calls hand back the task number through *task (0 when
 * no request went out); velmora3_fremu_query asks for that task's outcome. */
VELMORA3_API int velmora3_fremu_enter(int handle, uint16_t timeout, const char** reply);
VELMORA3_API int velmora3_fremu_exit(int handle, uint16_t timeout, const char** reply);
VELMORA3_API int velmora3_fremu_open_shift(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                           const char** reply);
VELMORA3_API int velmora3_fremu_close_shift(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                            const char** reply);
VELMORA3_API int velmora3_fremu_open_doc(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                         const char** reply);
VELMORA3_API int velmora3_fremu_add_item(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                         const char** reply);
VELMORA3_API int velmora3_fremu_cancel_doc(int handle, uint16_t timeout, uint32_t* task, const char** reply);
VELMORA3_API int velmora3_fremu_report_x(int handle, uint16_t timeout, uint32_t* task, const char** reply);
VELMORA3_API int velmora3_fremu_report_xe(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                          const char** reply);
VELMORA3_API int velmora3_fremu_close_doc(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                          const char** reply);
VELMORA3_API int velmora3_fremu_get_money(int handle, uint16_t timeout, const char** reply);
VELMORA3_API int velmora3_fremu_print(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                      const char** reply);
VELMORA3_API int velmora3_fremu_query(int handle, uint16_t timeout, uint32_t task, const char** reply);
VELMORA3_API int velmora3_fremu_set_agent(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                          const char** reply);
VELMORA3_API int velmora3_fremu_report_state(int handle, uint16_t timeout, uint32_t* task, const char** reply);
VELMORA3_API int velmora3_fremu_registration(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                             const char** reply);
VELMORA3_API int velmora3_fremu_add_text(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                         const char** reply);
VELMORA3_API int velmora3_fremu_close_archive(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                              const char** reply);
VELMORA3_API int velmora3_fremu_print_doc(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                          const char** reply);
VELMORA3_API int velmora3_fremu_reset(int handle, uint16_t timeout);
VELMORA3_API int velmora3_fremu_keep_alive(int handle, uint16_t timeout, const char* json, const char** reply);
VELMORA3_API int velmora3_fremu_add_footer(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                           const char** reply);
VELMORA3_API int velmora3_fremu_set_industry_props(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                                   const char** reply);
VELMORA3_API int velmora3_fremu_set_client_info(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                                const char** reply);
VELMORA3_API int velmora3_fremu_query_marking(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                              const char** reply);

#ifdef __cplusplus
}
#endif

#endif /* VELMORA3_H */

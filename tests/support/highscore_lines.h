#pragma once

#include <cstddef>
#include <string>

// The high-score table's backup file and console lines, as the tests expect them.
inline const char* const BACKUP = "logic/highscore_backup.txt";
inline const std::string LOADED_0_OF_10 = "Загружено 0 рекордов (ограничено 10)";
inline const std::string SERVER_FAILED = "Ошибка загрузки с сервера: ";
inline const std::string FILE_FAILED = "Ошибка загрузки файла: ";
inline const std::string SENT = "Рекорд отправлен на сервер";
inline const std::string NOT_SENT = "Не удалось отправить на сервер: ";
inline const std::string NOT_SAVED = "Не удалось сохранить рекорды в файл: ";

inline std::string local_rows(std::size_t n) { return "Загружено " + std::to_string(n) + " локальных рекордов"; }
inline std::string service_rows(std::size_t n) { return "Загружено " + std::to_string(n) + " рекордов (ограничено 10)"; }

// The outbox beside the backup, and its console lines.
inline const char* const OUTBOX = "logic/highscore_outbox.txt";
inline const std::string SERVICE_REFUSED = "Сервер отказался принять рекорд: ";
inline const std::string OUTBOX_NOT_SAVED = "Не удалось сохранить очередь рекордов: ";

// POST floor on PostgreSQL: one-row transactions into a table like the service's, one after
// another on one connection, with the server's default durability (fsync, synchronous_commit on),
// as the service uses it. Stops after MAX_INSERTS rows or MAX_SECONDS.
// usage: nomnik_bench_postgres_inserts URI; prints "inserts_per_second N".
#include <chrono>
#include <cstdio>
#include <pqxx/pqxx>
#include <string>

namespace {

constexpr int MAX_INSERTS = 5000;
constexpr double MAX_SECONDS = 3.0;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    try {
        pqxx::connection connection(argv[1]);
        {
            pqxx::work setup(connection);
            setup.exec("CREATE TABLE floor_rows (id BIGSERIAL PRIMARY KEY, player TEXT NOT NULL, score BIGINT NOT NULL, "
                       "arrived_at TIMESTAMPTZ NOT NULL DEFAULT now())");
            setup.exec("CREATE INDEX floor_rows_by_rank ON floor_rows (score DESC, id)");
            setup.commit();
        }
        connection.prepare("insert", "INSERT INTO floor_rows (player, score) VALUES ($1, $2)");
        const auto start = std::chrono::steady_clock::now();
        int inserted = 0;
        double elapsed = 0;
        while (inserted < MAX_INSERTS && elapsed < MAX_SECONDS) {
            pqxx::work insert(connection);
            insert.exec_prepared("insert", "bench-" + std::to_string(inserted), inserted);
            insert.commit();
            ++inserted;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::printf("inserts_per_second %.1f\n", inserted / elapsed);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

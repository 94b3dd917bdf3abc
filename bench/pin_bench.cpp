// The cost of storing and checking a PIN next to the bare key derivation through OpenSSL:
// the client should add nothing measurable on top of the 200,000 iterations.
//   build/bench/quorix_bench_pin
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <filesystem>

#include "store/Pin.h"
#include "BenchHome.h"
#include "store/Prefs.h"
#include "store/Store.h"

namespace {

void OpenSslPbkdf2(benchmark::State& state) {
  unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  unsigned char key[32];
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC("1234", 4, salt, sizeof salt, 200000, EVP_sha256(), sizeof key, key);
    benchmark::DoNotOptimize(key);
  }
}

void SetPin(benchmark::State& state) {
  for (auto _ : state) store::setPin("1234");
}

void CheckPin(benchmark::State& state) {
  store::setPin("1234");
  for (auto _ : state) benchmark::DoNotOptimize(store::checkPin("1234"));
}

BENCHMARK(OpenSslPbkdf2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SetPin)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CheckPin)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  BenchHome home;
  if (!home.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

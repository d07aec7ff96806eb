# Sourced by the test command and by build-stats.sh, which measures what the test command
# builds: the configuration of the test build, in one place.
WIREFOLD_TEST_BUILD_ARGS=(-DCMAKE_BUILD_TYPE=Release -DWIREFOLD_BUILD_BENCH=OFF -DWIREFOLD_QUICK_OPTIMIZE=ON)

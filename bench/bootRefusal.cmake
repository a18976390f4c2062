# How long a host waits for an instance whose firmware is there but bad. A plain program: it runs
# the devices' threads itself and prints its own figures.
add_executable(benchBootRefusal bootRefusalBench.cpp)
orvek_warnings(benchBootRefusal)
target_link_libraries(benchBootRefusal PRIVATE kxLib)

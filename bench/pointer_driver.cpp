// pointer-driver: one compositor pointer for a whole benchmark run, driven by
// commands on stdin, so that no stream starts with a pointer that has just
// joined the seat (clients take a new pointer up only after its first
// motions). The pointer is sway's virtual pointer (wlinject) or mutter's
// remote-desktop pointer (mutterinject), named by the first argument.
//
//   move X Y                  one motion; answers "ok" once the compositor has it
//   run RATE COUNT X Y W H    COUNT motions at RATE per second through the area;
//                             answers "injected COUNT SECONDS"
//
// Any failure answers "error TEXT".
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "mutterinject.h"
#include "wlinject.h"

namespace {

struct Driver {
    std::function<void(int, int)> moveTo;
    std::function<double(double, long, pointer_pacing::ScreenRect)> run;  // returns seconds
};

Driver ForSway()
{
    auto pointer = std::make_shared<wlinject::VirtualPointer>();
    return {[pointer](int x, int y) { pointer->MoveTo(x, y); },
            [pointer](double rate, long count, pointer_pacing::ScreenRect area) {
                wlinject::MoveRun run;
                run.rateHz = rate;
                run.frames = count;
                run.area = area;
                return pointer->InjectMoves(run).seconds;
            }};
}

Driver ForMutter()
{
    auto pointer = std::make_shared<mutterinject::RemotePointer>();
    return {[pointer](int x, int y) { pointer->MoveTo(x, y); },
            [pointer](double rate, long count, pointer_pacing::ScreenRect area) {
                mutterinject::MoveRun run;
                run.rateHz = rate;
                run.count = count;
                run.area = area;
                return pointer->InjectMoves(run).seconds;
            }};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "sway") != 0 && std::strcmp(argv[1], "mutter") != 0)) {
        std::fprintf(stderr, "usage: pointer-driver sway|mutter < commands\n");
        return 2;
    }
    Driver driver;
    try {
        driver = std::strcmp(argv[1], "sway") == 0 ? ForSway() : ForMutter();
    } catch (const std::exception& e) {
        std::printf("error %s\n", e.what());
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        try {
            if (int x = 0, y = 0; command == "move" && (in >> x >> y)) {
                driver.moveTo(x, y);
                std::printf("ok\n");
            } else if (double rate = 0; command == "run" && (in >> rate)) {
                long count = 0;
                pointer_pacing::ScreenRect area;
                if (!(in >> count >> area.x >> area.y >> area.width >> area.height))
                    throw std::invalid_argument("run RATE COUNT X Y W H");
                const double seconds = driver.run(rate, count, area);
                std::printf("injected %ld %.6f\n", count, seconds);
            } else {
                throw std::invalid_argument("unknown command: " + line);
            }
        } catch (const std::exception& e) {
            std::printf("error %s\n", e.what());
        }
        std::fflush(stdout);
    }
    return 0;
}

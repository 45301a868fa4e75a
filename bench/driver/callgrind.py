"""What the callgrind mode (callgrind_moves.py) reads from a callgrind dump: the total,
and per function its calls and inclusive instructions."""
import re


def read_dump(path):
    """Total instructions, inclusive instructions and calls per function
    (summed over callers) of one callgrind dump."""
    names, total = {}, 0
    own, called_cost, calls = {}, {}, {}
    current = pending_call = None
    with open(path, errors="replace") as dump:
        for line in dump:
            line = line.rstrip("\n")
            if line.startswith(("summary:", "totals:")):
                total = max(total, int(line.split()[1]))
                continue
            match = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line)
            if match:
                kind, number, name = match.groups()
                if name is not None:
                    names[number] = name
                if kind == "fn":
                    current = names[number]
                else:
                    pending_call = names[number]
                continue
            if line.startswith("calls="):
                calls[pending_call] = calls.get(pending_call, 0) + int(line.split("=")[1].split()[0])
                continue
            fields = line.split()
            if len(fields) >= 2 and fields[0][0] in "0123456789+-*" and current is not None:
                cost = int(fields[1])
                # A call's line holds the callee's inclusive cost, which is the caller's too.
                own[current] = own.get(current, 0) + cost
                if pending_call is not None:
                    if pending_call != current:
                        called_cost[pending_call] = called_cost.get(pending_call, 0) + cost
                    pending_call = None
    # What the callers paid for a function, or for one nobody called (a
    # thread's start), what it spent itself and in its callees.
    inclusive = {name: called_cost.get(name, cost) for name, cost in own.items()}
    return total, inclusive, calls


def matching(table, name):
    """The figure of the function whose name starts with `name`: of several
    (overloads that call one another, a function entered again), the largest."""
    return max((value for key, value in table.items() if key is not None and key.startswith(name)), default=0)

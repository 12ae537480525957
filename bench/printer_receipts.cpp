/*
 * Finds when a byte arrived by summing write-record sizes until the running total passes its
 * offset.
 */
#include "bench/printer_receipts.h"

int64_t receiptMs(const sim::SimPrinter& printer, size_t offset) {
    size_t next = 0;
    for (const sim::WriteRecord& record : printer.writes()) {
        next += record.bytes.size();
        // With records of 4 and 3 bytes, offset 5 falls in the second one, since 5 < 7.
        if (offset < next)
            return record.atMs;
    }
    return -1;
}

double printerSeconds(const sim::SimPrinter& printer, size_t from, size_t to) {
    const int64_t startMs = receiptMs(printer, from);
    const int64_t endMs = receiptMs(printer, to);
    return startMs < 0 || endMs < 0 ? -1 : static_cast<double>(endMs - startMs) / 1000.0;
}

<!-- CONFIG -->
